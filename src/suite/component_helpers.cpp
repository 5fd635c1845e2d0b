#include "suite/component_helpers.h"

#include "base/byte_io.h"
#include "components/algorithms.h"
#include "components/loader.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn {
namespace {

struct Role {
    ComponentKind kind;
    BinaryOption option;
    Guid default_class;
    const char* invalid_key;
    const char* not_installed_key;
    const char* no_default_key;
};

constexpr Role kCipher{ComponentKind::Cipher, BinaryOption::Cipher,       class_id::kDefaultCipher,
                       "ERR.INVALID_CIPHER",  "ERR.CIPHER_NOT_INSTALLED", "ERR.DEFAULT_CIPHER_NOT_FOUND"};
constexpr Role kCompressor{ComponentKind::Compressor,      BinaryOption::Compressor,
                           class_id::kDefaultCompressor,   "ERR.INVALID_COMPRESSOR",
                           "ERR.COMPRESSOR_NOT_INSTALLED", "ERR.DEFAULT_COMPRESSOR_NOT_FOUND"};
constexpr Role kHashFunction{
    ComponentKind::Hash,         BinaryOption::HashFunction,        class_id::kDefaultHash,
    "ERR.INVALID_HASH_FUNCTION", "ERR.HASH_FUNCTION_NOT_INSTALLED", "ERR.DEFAULT_HASH_FUNCTION_NOT_FOUND"};

/// Null when the settings name no class.
ComponentPtr CreateConfigured(const Role& role)
{
    const Bytes id = GetBinaryOption(role.option);
    if (id.empty())
        return nullptr;
    if (id.size() != Guid::kSize)
        throw velkarn_error(role.invalid_key);
    ComponentPtr component = CreateComponent(ByteReader(id).guid());
    if (!component)
        throw velkarn_error(role.not_installed_key);
    if (component->GetKind() != role.kind)
        throw velkarn_error(role.invalid_key);
    return component;
}

/// A negative value is as impossible as any other that the component refuses.
std::uint32_t Parameter(IntegerOption option)
{
    return static_cast<std::uint32_t>(GetIntegerOption(option));
}

ComponentPtr CreateBuiltIn(const Role& role)
{
    ComponentPtr component = CreateComponent(role.default_class);
    if (!component)
        throw velkarn_error(role.no_default_key);
    return component;
}

} // namespace

ComponentPtr CreateDefaultCipher()
{
    const auto mode = static_cast<ChainingMode>(GetIntegerOption(IntegerOption::CipherChainingMode));
    ComponentPtr cipher = CreateConfigured(kCipher);
    if (!cipher) {
        // The built-in cipher takes its own defaults for all but the mode.
        cipher = CreateBuiltIn(kCipher);
        cipher->As<ICipherParameters>().SetChainingMode(mode);
        return cipher;
    }
    Configure(*cipher, CipherSettings{.key_size = Parameter(IntegerOption::CipherKeySize),
                                      .block_size = Parameter(IntegerOption::CipherBlockSize),
                                      .rounds = Parameter(IntegerOption::CipherRounds),
                                      .scheme = Parameter(IntegerOption::CipherScheme),
                                      .mode = mode});
    return cipher;
}

ComponentPtr CreateDefaultCompressor()
{
    ComponentPtr compressor = CreateConfigured(kCompressor);
    if (!compressor)
        return CreateBuiltIn(kCompressor);
    Configure(*compressor, CompressorSettings{.scheme = Parameter(IntegerOption::CompressorScheme)});
    return compressor;
}

ComponentPtr CreateDefaultHashFunction()
{
    ComponentPtr hash = CreateConfigured(kHashFunction);
    if (!hash)
        return CreateBuiltIn(kHashFunction);
    Configure(*hash, HashSettings{.size = Parameter(IntegerOption::HashSize),
                                  .passes = Parameter(IntegerOption::HashPasses),
                                  .scheme = Parameter(IntegerOption::HashScheme)});
    return hash;
}

DefaultComponents CreateDefaultComponents()
{
    return {CreateDefaultCipher(), CreateDefaultCompressor(), CreateDefaultHashFunction()};
}

} // namespace velkarn
