#include "engines/engines.h"

#include "engines/crypto/crypto_engines.h"

#include <mutex>

namespace velkarn {

void RegisterEngines()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One line for each family of components.
        RegisterCryptoEngines();
    });
}

} // namespace velkarn
