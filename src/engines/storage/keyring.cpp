#include "engines/storage/keyring.h"

#include "base/error.h"
#include "base/path.h"
#include "keys/storage_key.h"
#include "platform/random.h"
#include "suite/required_algorithms.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <thread>

namespace velkarn::storage {
namespace {

struct AreaLabels {
    std::string_view cipher, tag;
};

constexpr std::string_view kFileTagLabel = "Velkarn 8 file tag";

// A directory this large is compressed on further threads, one for each such share of it, as many as there
// are processors: it is sealed while the whole run waits. A smaller one costs less than starting them.
constexpr std::size_t kSealShare = 1024 * 1024;

unsigned SealWorkers(std::size_t size)
{
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min(size / kSealShare, processors - 1));
}

constexpr AreaLabels LabelsOf(Area area)
{
    if (area == Area::AgentData)
        return {"Velkarn 8 agent data cipher", "Velkarn 8 agent data tag"};
    return {"Velkarn 8 directory cipher", "Velkarn 8 directory tag"};
}

ComponentPtr CreateKeyedCipher(CipherSettings settings, ChainingMode mode, ByteView key)
{
    settings.mode = mode;
    ComponentPtr cipher = CreateCipher(settings);
    cipher->As<ICipherParameters>().SetKey(key);
    return cipher;
}

} // namespace

Algorithms CheckAlgorithms(const Algorithms& algorithms)
{
    const auto& [cipher, compressor, hash] = algorithms;
    return {GetCipherSettings(*RequireCipher(cipher)), GetCompressorSettings(*RequireCompressor(compressor)),
            GetHashSettings(*RequireHashFunction(hash))};
}

Keyring::Keyring(format8::ParameterRecord parameters, KeyBlockRecord answer)
    : parameters_(std::move(parameters)), key_(std::move(answer.key)), rights_(answer.rights),
      kind_(answer.kind)
{}

Keyring Keyring::Create(const Algorithms& algorithms, const KeyCallback& callback, const xstring& path)
{
    return FromNewKey(
        algorithms,
        CreateStorageKey(callback, MakeKeyParameters(algorithms.hash, algorithms.cipher), GetFileName(path)));
}

Keyring Keyring::FromNewKey(const Algorithms& algorithms, KeyBlockRecord answer)
{
    if (!(answer.rights & key_rights::kCreate))
        throw velkarn_error("ERR.KEY_RIGHTS");
    format8::ParameterRecord parameters{
        algorithms, answer.stored_block,
        format8::ComputeKeyBlockTag(algorithms.hash.class_id, answer.key, answer.stored_block)};
    return {std::move(parameters), std::move(answer)};
}

PendingKeyring::PendingKeyring(const Algorithms& algorithms, const KeyCallback& callback, const xstring& path)
    : algorithms_(algorithms),
      key_(callback, MakeKeyParameters(algorithms.hash, algorithms.cipher), GetFileName(path))
{}

Keyring Keyring::Match(const format8::ParameterRecord& parameters, const KeyCallback& callback,
                       const xstring& path)
{
    const auto& [algorithms, key_block, tag] = parameters;
    if (CheckAlgorithms(algorithms) != algorithms)
        throw velkarn_error("ERR.CORRUPTED_CONTAINER", path);
    KeyBlockRecord answer = MatchStorageKey(callback, MakeKeyParameters(algorithms.hash, algorithms.cipher),
                                            key_block, GetFileName(path));
    if (!SameBytes(format8::ComputeKeyBlockTag(algorithms.hash.class_id, answer.key, key_block), tag))
        throw velkarn_error("VR.KEY_FORGED", path);
    return {parameters, std::move(answer)};
}

ComponentPtr Keyring::CreateFileCipher(ChainingMode mode) const
{
    return CreateKeyedCipher(algorithms().cipher, mode, key_);
}

ComponentPtr Keyring::CreateFileHmac() const
{
    return CreateHmac(class_id::kSha256, Derive(kFileTagLabel));
}

Bytes Keyring::Seal(Area area, ByteView plain) const
{
    const auto seal = [&](unsigned workers) {
        BufferSink<> sealed;
        sealed.bytes.resize(algorithms().cipher.block_size);
        platform::FillRandom(sealed.bytes.data(), sealed.bytes.size());

        const ComponentPtr cipher = CreateAreaCipher(area, sealed.bytes);
        const ComponentPtr compressor = CreateCompressor(algorithms().compressor);
        // A directory is half IVs, digests and tags, which do not compress: three levels below the default
        // it comes out as small, within a few hundredths, in a third of the time.
        compressor->As<ICompressorParameters>().SetLevel(compression_level::kDefault - 3);
        compressor->As<ICompressorParameters>().SetWorkers(workers);
        auto& encrypt = cipher->As<ICipherStream>();
        auto& compress = compressor->As<ICompressorStream>();
        encrypt.Init(CipherDirection::Encrypt, sealed);
        compress.Init(CompressorDirection::Compress, encrypt);
        compress.Write(plain);
        compress.Done();
        return std::move(sealed.bytes);
    };
    if (const unsigned workers = SealWorkers(plain.size()); workers > 0) {
        try {
            return seal(workers);
        } catch (const app_error&) {
            // Threads can be refused, and the compressor then fails: the directory is sealed on this one.
        }
    }
    return seal(0);
}

SecretBytes Keyring::Unseal(Area area, ByteView sealed) const
{
    const std::size_t iv_size = algorithms().cipher.block_size;
    if (sealed.size() < iv_size)
        throw velkarn_error("ERR.CORRUPTED_CONTAINER");

    const ComponentPtr cipher = CreateAreaCipher(area, sealed.first(iv_size));
    const ComponentPtr compressor = CreateCompressor(algorithms().compressor);
    auto& decrypt = cipher->As<ICipherStream>();
    auto& expand = compressor->As<ICompressorStream>();
    BufferSink<SecretBytes> plain;
    expand.Init(CompressorDirection::Decompress, plain);
    decrypt.Init(CipherDirection::Decrypt, expand);
    decrypt.Write(sealed.subspan(iv_size));
    decrypt.Done();
    return std::move(plain.bytes);
}

Bytes Keyring::Tag(Area area, std::initializer_list<ByteView> pieces) const
{
    const ComponentPtr component = CreateHmac(algorithms().hash.class_id, Derive(LabelsOf(area).tag));
    auto& hmac = component->As<IHashFunction>();
    hmac.Init();
    for (const ByteView piece : pieces)
        hmac.Update(piece);
    return ToBytes(hmac.Final());
}

SecretBytes Keyring::Derive(std::string_view label) const
{
    return CreateHmac(algorithms().hash.class_id, key_)->As<IHmac>().Compute(AsBytes(label));
}

ComponentPtr Keyring::CreateAreaCipher(Area area, ByteView iv) const
{
    // Whatever mode the files use: ECB would show which entries repeat.
    ComponentPtr cipher =
        CreateKeyedCipher(algorithms().cipher, ChainingMode::Ctr, Derive(LabelsOf(area).cipher));
    cipher->As<ICipherParameters>().SetIV(iv);
    return cipher;
}

} // namespace velkarn::storage
