#pragma once

#include "base/xfile.h"

#include <functional>

namespace velkarn::recovery {

/// A file whose medium may be failing. Several threads may read it at once.
class DamagedFile {
public:
    explicit DamagedFile(const xstring& path);

    const xfile& file() const { return file_; }
    std::uint64_t size() const { return size_; }

    /// Up to `count` bytes, fewer at the end of the file. Sectors that cannot be read come as zeros, which
    /// the checksums then tell from the real thing.
    ByteView Read(std::uint64_t offset, std::size_t count, Bytes& buffer) const;

private:
    xfile file_;
    std::uint64_t size_;
};

/// Fills `buffer` through `read`, which throws for a range with a bad sector, and loses only those sectors.
void ReadAroundBadSectors(const std::function<void(std::uint64_t, MutableBytes)>& read, std::uint64_t offset,
                          MutableBytes buffer);

} // namespace velkarn::recovery
