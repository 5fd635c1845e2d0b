#include "engines/engines.h"

#include "engines/crypto/crypto_engines.h"
#include "engines/key_manager/key_manager_engine.h"
#include "engines/storage/storage_engines.h"
#include "suite/installation.h"

#include <mutex>

namespace velkarn {

void RegisterEngines()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterInstalledProduct();
        // One line for each family of components.
        RegisterCryptoEngines();
        RegisterKeyManager();
        RegisterStorageEngines();
    });
}

} // namespace velkarn
