#include "platform/run_mark.h"

#include "platform/random.h"
#include "platform/runtime_folder.h"
#include "platform/system_call.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

constexpr std::size_t kMarkSize = 16;
constexpr std::string_view kRecordKind = "run";

Result<int> Control(int file, int command, struct flock lock)
{
    return Retry([&] { return fcntl(file, command, &lock); });
}

std::string NewMark()
{
    std::uint64_t number = 0;
    FillRandom(&number, sizeof number);
    char text[kMarkSize + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
    return text;
}

// The record is a file that the run keeps locked until it dies; the kernel then frees the lock, whatever
// ended the process. It gets its name only once it is locked, so that nobody takes a run that is starting
// for one that is gone.
void PutOnRecord(const std::string& mark)
{
    const auto record = RuntimePath(kRecordKind, mark);
    if (!record)
        return;
    const std::string unnamed = *record + ".new";
    auto file = Own(Retry([&] {
        return open(unnamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    }));
    if (!file)
        return;
    if (!Control(file->get(), F_OFD_SETLK, {.l_type = F_WRLCK}) || !Rename(unnamed, *record)) {
        unlink(unnamed.c_str());
        return;
    }
    // Kept open for the life of the process.
    file->release();
}

} // namespace

bool IsRunMark(std::string_view text)
{
    return text.size() == kMarkSize && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

const std::string& ThisRunMark()
{
    static const std::string mark = [] {
        std::string made = NewMark();
        PutOnRecord(made);
        return made;
    }();
    return mark;
}

bool IsRunGone(std::string_view mark)
{
    if (!IsRunMark(mark) || mark == ThisRunMark())
        return false;
    const auto record = RuntimePath(kRecordKind, mark);
    if (!record)
        return false;
    auto file = Own(Retry([&] { return open(record->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); }));
    if (!file)
        return file.error() == ENOENT;
    // Taking the lock proves the holder gone; it is never given back, so the record goes with it.
    if (!Control(file->get(), F_OFD_SETLK, {.l_type = F_WRLCK}))
        return false;
    unlink(record->c_str());
    return true;
}

} // namespace platform
