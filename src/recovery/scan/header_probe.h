#pragma once

#include "recovery/scan/damaged_file.h"
#include "suite/format8.h"

namespace velkarn::recovery {

struct FoundFile {
    std::uint64_t header_offset = 0; ///< The file's data ends here.
    std::size_t header_size = 0;
    format8::FileHeader header;
};

/// Tries at every byte whether an encrypted file header begins there. They look the same in all formats.
class HeaderProbe {
public:
    HeaderProbe(const DamagedFile& file, CipherSettings cipher, ByteView key);

    /// The headers that begin in the range, in order.
    std::vector<FoundFile> Search(std::uint64_t offset, std::size_t size);

private:
    void FindSignatures(ByteView bytes, std::size_t positions, std::vector<std::size_t>& found);
    std::optional<FoundFile> ProbeFileHeader(ByteView bytes, std::uint64_t offset);
    ByteView Decrypt(ByteView blocks);

    const DamagedFile& file_;
    ComponentPtr component_;
    IBlockCipher* cipher_;
    std::size_t block_size_;
    Bytes window_;
    SecretBytes plain_;
};

} // namespace velkarn::recovery
