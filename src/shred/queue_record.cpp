#include "shred/queue_record.h"

#include "base/check.h"
#include "platform/file_io.h"
#include "shred/reach.h"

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

platform::Result<FileStatus> queue_record::Examine(int open_folder) const
{
    auto status = platform::Stat({open_folder, current_name.native()});
    if (status && identity && status->id != *identity)
        throw object_replaced();
    return status;
}

void queue_record::RenameTo(int open_folder, const xstring& name)
{
    Check(platform::Rename({open_folder, current_name.native()}, {open_folder, name.native()}),
          u"Shredding queue : ", current_path());
    current_name = name;
}

bool queue_record::UndoRename() const
{
    try {
        const auto reached = OpenRecordFolder(folder);
        if (!reached)
            return reached.error() == ENOENT || reached.error() == ENOTDIR;
        const platform::Descriptor& open_folder = *reached;
        const auto status = Examine(open_folder.get());
        if (!status)
            return status.error() == ENOENT;
        const platform::At current(open_folder.get(), current_name.native());
        if (attributes != kNoAttributes)
            (void)platform::SetMode(current, attributes);
        return !renamed() || platform::Rename(current, {open_folder.get(), initial_name.native()});
    } catch (const generic_error&) {
        // Replaced, or out of reach: whatever stands there now is not ours to rename.
        return false;
    }
}

std::uint32_t MakePassesWord(unsigned passes, ShredReport report)
{
    return (passes >= 1 && passes <= kMaxPasses ? passes : 1) |
           (report != ShredReport::Silent ? kReportBit : 0) | (report == ShredReport::Ask ? kAskBit : 0);
}

void GrantOwnerAccess(const platform::At& object, const FileStatus& status)
{
    unsigned mode = status.mode;
    if (status.kind == FileKind::Folder)
        mode |= kOwnerAll;
    else if (status.kind == FileKind::File && status.hard_links == 1)
        mode |= kOwnerWrite;
    // Somebody else's object may be accessible as it is; if not, the next step says so.
    if (mode != status.mode)
        (void)platform::SetMode(object, mode);
}

bool IsGone(const xstring& path)
{
    const int error = platform::Stat(path.native()).error();
    return error == ENOENT || error == ENOTDIR;
}

bool IsGone(const queue_record& record)
{
    const auto open_folder = OpenRecordFolder(record.folder);
    if (!open_folder)
        return open_folder.error() == ENOENT;
    return platform::Stat({open_folder->get(), record.current_name.native()}).error() == ENOENT;
}

} // namespace velkarn::shredding_queue
