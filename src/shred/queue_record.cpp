#include "shred/queue_record.h"

#include "base/check.h"
#include "platform/file_io.h"

namespace velkarn::shredding_queue {
namespace {

constexpr std::uint32_t kPassesMask = 0xF;
constexpr std::uint32_t kReportBit = 0x80000000;
constexpr std::uint32_t kAskBit = 0x40000000;

constexpr unsigned kOwnerWrite = 0200;
constexpr unsigned kOwnerAll = 0700;

} // namespace

unsigned queue_record::passes() const
{
    return passes_word & kPassesMask;
}

ShredReport queue_record::report() const
{
    if (!(passes_word & kReportBit))
        return ShredReport::Silent;
    return passes_word & kAskBit ? ShredReport::Ask : ShredReport::Print;
}

void queue_record::RenameTo(const xstring& name)
{
    const xstring path = current_path();
    Check(platform::Rename(path.native(), (folder + name).native()), u"Shredding queue : ", path);
    current_name = name;
}

bool queue_record::UndoRename() const
{
    const std::string path = current_path().native();
    if (attributes != kNoAttributes)
        (void)platform::SetMode(path, attributes);
    return !renamed() || platform::Rename(path, display_path().native()) || IsGone(current_path());
}

std::uint32_t MakePassesWord(unsigned passes, ShredReport report)
{
    return (passes >= 1 && passes <= kMaxPasses ? passes : 1) |
           (report != ShredReport::Silent ? kReportBit : 0) | (report == ShredReport::Ask ? kAskBit : 0);
}

void GrantOwnerAccess(const xstring& path, const FileStatus& status)
{
    unsigned mode = status.mode;
    if (status.kind == FileKind::Folder)
        mode |= kOwnerAll;
    else if (status.kind == FileKind::File && status.hard_links == 1)
        mode |= kOwnerWrite;
    // Somebody else's object may be accessible as it is; if not, the next step says so.
    if (mode != status.mode)
        (void)platform::SetMode(path.native(), mode);
}

bool IsGone(const xstring& path)
{
    const int error = platform::Stat(path.native()).error();
    return error == ENOENT || error == ENOTDIR;
}

} // namespace velkarn::shredding_queue
