#pragma once

#include "base/bytes.h"

namespace velkarn::crypto {

/// Argon2id v1.3 over 64 MiB in 4 parallel lanes. Stored keys depend on these values.
SecretBytes Argon2id(ByteView password, ByteView salt, std::uint32_t passes, std::size_t size);

} // namespace velkarn::crypto
