#include "components/algorithms.h"

namespace velkarn {

CipherSettings GetCipherSettings(const IVelkarnComponent& cipher)
{
    const auto& parameters = cipher.As<ICipherParameters>();
    return {.class_id = cipher.GetClassId(),
            .key_size = parameters.GetKeySize(),
            .block_size = parameters.GetBlockSize(),
            .rounds = parameters.GetRounds(),
            .scheme = parameters.GetScheme(),
            .mode = parameters.GetChainingMode()};
}

CompressorSettings GetCompressorSettings(const IVelkarnComponent& compressor)
{
    return {.class_id = compressor.GetClassId(),
            .scheme = compressor.As<ICompressorParameters>().GetScheme()};
}

HashSettings GetHashSettings(const IVelkarnComponent& hash)
{
    const auto& parameters = hash.As<IHashParameters>();
    return {.class_id = hash.GetClassId(),
            .size = parameters.GetSize(),
            .passes = parameters.GetPasses(),
            .scheme = parameters.GetScheme()};
}

void Configure(IVelkarnComponent& cipher, const CipherSettings& settings)
{
    auto& parameters = cipher.As<ICipherParameters>();
    parameters.SetKeySize(settings.key_size);
    parameters.SetBlockSize(settings.block_size);
    parameters.SetRounds(settings.rounds);
    parameters.SetScheme(settings.scheme);
    parameters.SetChainingMode(settings.mode);
}

void Configure(IVelkarnComponent& compressor, const CompressorSettings& settings)
{
    compressor.As<ICompressorParameters>().SetScheme(settings.scheme);
}

void Configure(IVelkarnComponent& hash, const HashSettings& settings)
{
    auto& parameters = hash.As<IHashParameters>();
    parameters.SetSize(settings.size);
    parameters.SetPasses(settings.passes);
    parameters.SetScheme(settings.scheme);
}

namespace {

template <class Settings>
ComponentPtr CreateAndConfigure(ComponentKind kind, const Settings& settings)
{
    ComponentPtr component = CreateComponent(settings.class_id, kind);
    if (component)
        Configure(*component, settings);
    return component;
}

} // namespace

ComponentPtr CreateCipher(const CipherSettings& settings)
{
    return CreateAndConfigure(ComponentKind::Cipher, settings);
}

ComponentPtr CreateCompressor(const CompressorSettings& settings)
{
    return CreateAndConfigure(ComponentKind::Compressor, settings);
}

ComponentPtr CreateHashFunction(const HashSettings& settings)
{
    return CreateAndConfigure(ComponentKind::Hash, settings);
}

ComponentPtr CreateHmac(const Guid& hash_class, ByteView key)
{
    auto hmac = CreateComponent(class_id::kHmac);
    if (hmac) {
        auto& parameters = hmac->As<IHmacParameters>();
        parameters.SetHashFunction(hash_class);
        parameters.SetKey(key);
    }
    return hmac;
}

} // namespace velkarn
