#include "support/legacy/stored_file.h"

#include "base/byte_io.h"
#include "base/md5.h"
#include "support/core/files.h"

namespace test {

using namespace velkarn;

std::string StoredFile(const Algorithms& algorithms, ByteView key, std::string_view contents,
                       format8::FileHeader header)
{
    header.iv = ToBytes(AsBytes(Noise(algorithms.cipher.block_size, contents.size() + 1)));
    header.content_digest = MD5Digest(AsBytes(contents));

    const auto cipher = CreateCipher(algorithms.cipher);
    const auto compressor = CreateCompressor(algorithms.compressor);
    cipher->As<ICipherParameters>().SetKey(key);
    cipher->As<ICipherParameters>().SetIV(header.iv);
    std::string stored;
    FunctionSink sink([&](ByteView bytes) { stored += AsChars(bytes); });
    auto& compress = compressor->As<ICompressorStream>();
    cipher->As<ICipherStream>().Init(CipherDirection::Encrypt, sink);
    compress.Init(CompressorDirection::Compress, cipher->As<ICipherStream>());
    compress.Write(AsBytes(contents));
    compress.Done();

    header.data_size = stored.size();
    stored += AsChars(EncryptBlocks(algorithms.cipher, key, header.Encode()));
    return stored;
}

Bytes KeyCheckValue(const Guid& handler, const Guid& hash_class, ByteView key, std::uint32_t rounds)
{
    Bytes hmac_key(64);
    for (std::size_t i = 0; i < key.size() && i < hmac_key.size(); ++i)
        hmac_key[i] = ~key[key.size() - 1 - i];
    const auto hmac = CreateHmac(hash_class, hmac_key);

    SecretBytes value(hmac->As<IHashFunction>().GetDigestSize());
    ByteWriter message;
    for (std::uint32_t round = 0; round < rounds; ++round) {
        for (std::uint32_t number = 0; number <= round; ++number)
            message.u32(number);
        message.bytes(value);
        if (handler != class_id::kFormat6Handler || round + 1 == rounds)
            value = hmac->As<IHmac>().Compute(message.take());
    }
    return ToBytes(value);
}

Bytes EncryptBlocks(CipherSettings settings, ByteView key, ByteView blocks, ByteView iv)
{
    settings.mode = ChainingMode::Cbc;
    const auto cipher = CreateCipher(settings);
    cipher->As<ICipherParameters>().SetKey(key);
    cipher->As<ICipherParameters>().SetIV(iv);
    Bytes encrypted(blocks.size());
    cipher->As<IBlockCipher>().Init();
    cipher->As<IBlockCipher>().Encrypt(blocks, encrypted);
    return encrypted;
}

} // namespace test
