#include "shred/record_ids.h"

#include "base/byte_io.h"
#include "base/file_system.h"
#include "base/xfile.h"

#include <algorithm>

namespace velkarn::shredding_queue {
namespace {

constexpr std::size_t kIdSize = sizeof(std::uint32_t);

} // namespace

RecordIds::~RecordIds()
{
    try {
        RemoveReleased();
    } catch (const generic_error&) {
        // An id that stays in the file does no harm, and goes with the next Clear.
    }
}

Claim RecordIds::ClaimFile()
{
    return ClaimMutex(mutex_, u"Shredding queue : Unable to claim ID file mutex.");
}

std::uint32_t RecordIds::Allocate()
{
    const Claim claim = ClaimFile();
    xfile file(path_, Access::ReadWrite, Disposition::OpenAlways, Share::ReadWrite, kPrivateFileMode);
    const std::uint64_t end = file.size() / kIdSize * kIdSize;

    // Ids ascend, so the one after the last is free.
    Bytes last(kIdSize);
    if (end > 0)
        file.read_at(end - kIdSize, last.data(), kIdSize);
    const std::uint32_t id = std::max(ByteReader(last).u32() + 1, 1u);
    file.write_at(end, ByteWriter().u32(id).view());
    return id;
}

void RecordIds::Clear()
{
    const Claim claim = ClaimFile();
    released_.clear();
    if (PathExists(path_))
        xfile::delete_file(path_);
}

void RecordIds::RemoveReleased()
{
    if (released_.empty())
        return;
    const Claim claim = ClaimFile();
    xfile file(path_, Access::ReadWrite, Disposition::OpenExisting, Share::ReadWrite);
    Bytes all(file.size());
    file.read(all.data(), all.size());

    ByteWriter kept;
    for (ByteReader reader(all); reader.remaining() >= kIdSize;)
        if (const std::uint32_t id = reader.u32(); !released_.contains(id))
            kept.u32(id);
    file.write_at(0, kept.view());
    file.set_size(kept.size());
}

} // namespace velkarn::shredding_queue
