#pragma once

#include <gcrypt.h>
#include <memory>

namespace velkarn::crypto {

/// Comes before any other use of the library.
void StartGcrypt();

/// Throws `app_error` for a failure.
void Check(gcry_error_t result);

/// The library wipes a handle's state when it is closed.
struct CloseHandle {
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
    void operator()(gcry_md_hd_t handle) const { gcry_md_close(handle); }
};

template <class Raw>
using Handle = std::unique_ptr<std::remove_pointer_t<Raw>, CloseHandle>;

} // namespace velkarn::crypto
