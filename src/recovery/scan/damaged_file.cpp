#include "recovery/scan/damaged_file.h"

#include "base/error.h"

#include <algorithm>

namespace velkarn::recovery {

DamagedFile::DamagedFile(const xstring& path)
    : file_(path, Access::Read, Disposition::OpenExisting, Share::Read), size_(file_.size())
{}

ByteView DamagedFile::Read(std::uint64_t offset, std::size_t count, Bytes& buffer) const
{
    count = offset < size_ ? std::min<std::uint64_t>(count, size_ - offset) : 0;
    if (buffer.size() < count)
        buffer.resize(count);
    const MutableBytes bytes(buffer.data(), count);
    ReadAroundBadSectors(
        [this](std::uint64_t at, MutableBytes part) { file_.read_at(at, part.data(), part.size()); }, offset,
        bytes);
    return bytes;
}

void ReadAroundBadSectors(const std::function<void(std::uint64_t, MutableBytes)>& read, std::uint64_t offset,
                          MutableBytes buffer)
{
    constexpr std::uint64_t kSectorSize = 512;
    if (buffer.empty())
        return;
    try {
        return read(offset, buffer);
    } catch (const win_error&) {
        // Narrowed down below.
    }
    const std::uint64_t first = offset / kSectorSize;
    const std::uint64_t last = (offset + buffer.size() - 1) / kSectorSize;
    if (first == last) {
        std::ranges::fill(buffer, 0);
        return;
    }
    const std::uint64_t middle = (first + last + 1) / 2 * kSectorSize;
    ReadAroundBadSectors(read, offset, buffer.first(middle - offset));
    ReadAroundBadSectors(read, middle, buffer.subspan(middle - offset));
}

} // namespace velkarn::recovery
