#pragma once

#include "base/byte_io.h"

/// Key files and YubiKey dumps end in the MD5 of all that comes before. It detects damage, not tampering.
namespace velkarn {

SecretBytes AppendMd5(ByteWriter contents);

/// The bytes before the digest; nothing when the digest is not theirs.
std::optional<ByteView> StripMd5(ByteView file);

} // namespace velkarn
