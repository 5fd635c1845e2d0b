#include "suite/required_algorithms.h"

#include "suite/velkarn_error.h"

namespace velkarn {
namespace {

ComponentPtr Installed(ComponentPtr component, const char* error_key)
{
    if (!component)
        throw velkarn_error(error_key);
    return component;
}

} // namespace

ComponentPtr RequireCipher(const CipherSettings& settings)
{
    return Installed(CreateCipher(settings), "ERR.CIPHER_NOT_INSTALLED");
}

ComponentPtr RequireCompressor(const CompressorSettings& settings)
{
    return Installed(CreateCompressor(settings), "ERR.COMPRESSOR_NOT_INSTALLED");
}

ComponentPtr RequireHashFunction(const HashSettings& settings)
{
    return Installed(CreateHashFunction(settings), "ERR.HASH_FUNCTION_NOT_INSTALLED");
}

ComponentPtr RequireHmac(const Guid& hash_class, ByteView key)
{
    return Installed(CreateHmac(hash_class, key), "ERR.NO_HMAC");
}

} // namespace velkarn
