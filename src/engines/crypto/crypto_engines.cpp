#include "engines/crypto/crypto_engines.h"

#include "engines/crypto/classes.h"
#include "engines/crypto/gcrypt_library.h"

namespace velkarn {

void RegisterCryptoEngines()
{
    crypto::StartGcrypt();
    crypto::RegisterCiphers();
    crypto::RegisterHashFunctions();
    crypto::RegisterZstandard();
    crypto::RegisterBzip2();
    crypto::RegisterNoCompression();
    crypto::RegisterRandomGenerators();
}

} // namespace velkarn
