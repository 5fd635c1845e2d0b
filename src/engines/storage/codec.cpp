#include "engines/storage/codec.h"

#include "base/md5.h"
#include "platform/random.h"
#include "suite/velkarn_error.h"

#include <algorithm>

namespace velkarn::storage {

void ThrowDamagedContent()
{
    throw velkarn_error("STORAGE.ERR_FILE_DAMAGED");
}

Codec::Codec(const Keyring& keys)
    : cipher_component_(keys.CreateFileCipher(keys.algorithms().cipher.mode)),
      header_cipher_(keys.CreateFileCipher(ChainingMode::Cbc)), tag_component_(keys.CreateFileHmac()),
      compressor_component_(CreateCompressor(keys.algorithms().compressor)),
      cipher_parameters_(cipher_component_->As<ICipherParameters>()),
      cipher_(cipher_component_->As<ICipherStream>()), header_blocks_(header_cipher_->As<IBlockCipher>()),
      tag_(tag_component_->As<IHashFunction>()),
      compressor_parameters_(compressor_component_->As<ICompressorParameters>()),
      compressor_(compressor_component_->As<IBlockCompressor>())
{}

void Codec::StartEncrypting(Content& content, IDataSink& ciphertext)
{
    StartCipher(content, ciphertext);
    StartTag(content);
}

void Codec::StartCipher(Content& content, IDataSink& ciphertext)
{
    content.iv.resize(cipher_parameters_.GetBlockSize());
    TakeRandom(content.iv);
    cipher_parameters_.SetIV(content.iv);
    cipher_.Init(CipherDirection::Encrypt, ciphertext);
}

void Codec::TakeRandom(MutableBytes bytes)
{
    // One call to the system for many small files' IVs and header salts, which need to be unpredictable but
    // not secret.
    constexpr std::size_t kRandomReserve = 4096;
    if (random_.size() - random_taken_ < bytes.size()) {
        random_.resize(std::max(kRandomReserve, bytes.size()));
        platform::FillRandom(random_.data(), random_.size());
        random_taken_ = 0;
    }
    std::copy_n(random_.begin() + random_taken_, bytes.size(), bytes.begin());
    random_taken_ += bytes.size();
}

void Codec::StartDecrypting(const Content& content, IDataSink& frames)
{
    StartDeciphering(content, frames);
    StartTag(content);
}

void Codec::StartDeciphering(const Content& content, IDataSink& frames)
{
    cipher_parameters_.SetIV(content.iv);
    cipher_.Init(CipherDirection::Decrypt, frames);
}

void Codec::StartTag(const Content& content)
{
    tag_.Init();
    tag_.Update(content.iv);
}

FileTag Codec::FinishTag()
{
    FileTag tag;
    tag_.Final(tag);
    return tag;
}

void Codec::CompressFrame(ByteView input, std::uint32_t level, Block& output)
{
    compressor_parameters_.SetLevel(level);
    output.Cut(compressor_.Compress(input, output.Reset(compressor_.GetBound(input.size()))));
}

void Codec::ExpandFrame(ByteView input, std::size_t size, Block& output)
{
    try {
        if (compressor_.Decompress(input, output.Reset(size)) == size)
            return;
    } catch (const app_error&) {
    }
    ThrowDamagedContent();
}

void Codec::EncodeSmall(ByteView input, std::uint32_t level, Content& content, Block& output)
{
    content.digest = MD5Digest(input);
    EncodeDigested(input, level, content, output);
}

void Codec::EncodeDigested(ByteView input, std::uint32_t level, Content& content, Block& output)
{
    CompressFrame(input, level, frame);
    content.frames = {static_cast<std::uint32_t>(frame.size())};

    content.offset = output.size();
    StartEncrypting(content, output);
    cipher_.Write(frame.view());
    cipher_.Done();
    content.stored_size = output.size() - content.offset;
    tag_.Update(output.view().subspan(content.offset));
    content.tag = FinishTag();
}

void Codec::EncodeHeader(Content& content, const xstring& path, Block& output)
{
    format8::FileHeader header{
        content.stored_size, ToBytes(content.iv), content.digest, {}, content.runs, path};
    if (content.sparse())
        header.sparse_size = content.size;
    std::uint32_t salt = 0;
    TakeRandom({reinterpret_cast<std::uint8_t*>(&salt), sizeof salt});
    Bytes bytes = header.Encode(salt);

    header_blocks_.Init();
    header_blocks_.Encrypt(bytes);
    output.Write(bytes);
    content.header_size = static_cast<std::uint16_t>(bytes.size());
}

} // namespace velkarn::storage
