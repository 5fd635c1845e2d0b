#include "engines/crypto/gcrypt_library.h"

#include "base/error.h"

namespace velkarn::crypto {

void StartGcrypt()
{
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
        return;
    // The kernel's generator has no pool to fill at start-up and is safe across fork.
    gcry_control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_SYSTEM);
    if (!gcry_check_version("1.10.0"))
        throw app_error(u"Velkarn needs libgcrypt 1.10 or later.");
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

void Check(gcry_error_t result)
{
    if (result)
        throw app_error(u"The cryptographic library failed: %s.", xstring(gcry_strerror(result)));
}

} // namespace velkarn::crypto
