#pragma once

#include "engines/storage/block.h"
#include "engines/storage/content.h"
#include "engines/storage/keyring.h"

namespace velkarn::storage {

/// One thread's components for turning the contents of files into their stored form and back.
class Codec {
public:
    explicit Codec(const Keyring& keys);

    /// Gives `content` a fresh IV, and starts the cipher and the tag with it.
    void StartEncrypting(Content& content, IDataSink& ciphertext);
    /// The same but for the tag, which the thread that feeds it then starts with StartTag.
    void StartCipher(Content& content, IDataSink& ciphertext);
    void StartDecrypting(const Content& content, IDataSink& frames);
    /// The same but for the tag, for ciphertext that has passed it already.
    void StartDeciphering(const Content& content, IDataSink& frames);
    ICipherStream& cipher() { return cipher_; }
    /// Is to be fed the ciphertext. Another thread may do that while this one uses the rest.
    IHashFunction& tag() { return tag_; }
    void StartTag(const Content& content);
    FileTag FinishTag();

    /// Both replace what `output` holds.
    void CompressFrame(ByteView input, std::uint32_t level, Block& output);
    /// Throws when the frame does not give exactly `size` bytes.
    void ExpandFrame(ByteView input, std::size_t size, Block& output);

    /// Appends the ciphertext of contents that fit one frame, and fills in all that follows from the bytes.
    void EncodeSmall(ByteView input, std::uint32_t level, Content& content, Block& output);
    /// The same, for contents whose digest has been taken already.
    void EncodeDigested(ByteView input, std::uint32_t level, Content& content, Block& output);
    /// Appends the encrypted file header, and records its size.
    void EncodeHeader(Content& content, const xstring& path, Block& output);

    /// Working memory for the thread's task.
    Block plain, frame, ciphertext;
    /// Where each of the files that `plain` holds ends.
    std::vector<std::size_t> ends;

private:
    /// Never the same bytes twice.
    void TakeRandom(MutableBytes bytes);

    Bytes random_;
    std::size_t random_taken_ = 0;
    ComponentPtr cipher_component_, header_cipher_, tag_component_, compressor_component_;
    ICipherParameters& cipher_parameters_;
    ICipherStream& cipher_;
    IBlockCipher& header_blocks_;
    IHashFunction& tag_;
    ICompressorParameters& compressor_parameters_;
    IBlockCompressor& compressor_;
};

/// For contents that fail their tag or do not decode.
[[noreturn]] void ThrowDamagedContent();

} // namespace velkarn::storage
