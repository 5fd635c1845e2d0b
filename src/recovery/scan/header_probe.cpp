#include "recovery/scan/header_probe.h"

#include "base/byte_io.h"
#include "suite/required_algorithms.h"

#include <algorithm>
#include <cstring>

namespace velkarn::recovery {
namespace {

constexpr std::size_t kSignatureOffset = 4;
constexpr std::size_t kSizeOffset = 8;

// A piece and its decryption stay in the first-level cache while all its alignments are tried.
constexpr std::size_t kPieceSize = 16 * 1024;

/// In the machine's byte order, which is all that a comparison needs.
std::uint32_t Word(const std::uint8_t* bytes)
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

HeaderProbe::HeaderProbe(const DamagedFile& file, CipherSettings cipher, ByteView key)
    : file_(file), plain_(std::max(kPieceSize, format8::kMaxFileHeaderSize))
{
    // Whatever the mode of the data, a header is in CBC with a zero IV.
    cipher.mode = ChainingMode::Cbc;
    component_ = RequireCipher(cipher);
    auto& parameters = component_->As<ICipherParameters>();
    parameters.SetKey(key);
    block_size_ = parameters.GetBlockSize();
    cipher_ = &component_->As<IBlockCipher>();
}

std::vector<FoundFile> HeaderProbe::Search(std::uint64_t offset, std::size_t size)
{
    const ByteView window = file_.Read(offset, size + format8::kMaxFileHeaderSize, window_);
    size = std::min(size, window.size());

    std::vector<FoundFile> files;
    std::vector<std::size_t> candidates;
    for (std::size_t piece = 0; piece < size; piece += kPieceSize) {
        candidates.clear();
        FindSignatures(window.subspan(piece), std::min(size - piece, kPieceSize), candidates);
        std::ranges::sort(candidates);
        for (const std::size_t at : candidates)
            if (auto file = ProbeFileHeader(window.subspan(piece + at), offset + piece + at))
                files.push_back(std::move(*file));
    }
    return files;
}

// One call decrypts all the blocks of one alignment. CBC mixes the block before into each; taking that out
// again leaves what the block would give at the start of a chain.
void HeaderProbe::FindSignatures(ByteView bytes, std::size_t positions, std::vector<std::size_t>& found)
{
    const std::uint32_t signature = Word(ByteWriter().u32(format8::kFileHeaderSignature).view().data());
    const std::size_t block = block_size_;
    for (std::size_t first = 0; first < std::min(block, positions) && first + block <= bytes.size();
         ++first) {
        const std::size_t blocks =
            std::min((positions - first + block - 1) / block, (bytes.size() - first) / block);
        const std::size_t size = blocks * block;
        const std::uint8_t* encrypted = bytes.data() + first + kSignatureOffset;
        const std::uint8_t* plain = Decrypt(bytes.subspan(first, size)).data() + kSignatureOffset;
        if (Word(plain) == signature)
            found.push_back(first);
        for (std::size_t at = block; at < size; at += block)
            if ((Word(plain + at) ^ Word(encrypted + at - block)) == signature) [[unlikely]]
                found.push_back(first + at);
    }
}

std::optional<FoundFile> HeaderProbe::ProbeFileHeader(ByteView bytes, std::uint64_t offset)
{
    if (bytes.size() < 2 * block_size_)
        return std::nullopt;
    const std::size_t size = ByteReader(Decrypt(bytes.first(2 * block_size_)).subspan(kSizeOffset)).u16();
    if (size > std::min(bytes.size(), format8::kMaxFileHeaderSize) || size % block_size_ != 0)
        return std::nullopt;
    auto header = format8::FileHeader::Decode(Decrypt(bytes.first(size)), block_size_);
    if (!header || header->data_size > offset)
        return std::nullopt;
    return FoundFile{offset, size, std::move(*header)};
}

ByteView HeaderProbe::Decrypt(ByteView blocks)
{
    cipher_->Init();
    cipher_->Decrypt(blocks, plain_);
    return ByteView(plain_).first(blocks.size());
}

} // namespace velkarn::recovery
