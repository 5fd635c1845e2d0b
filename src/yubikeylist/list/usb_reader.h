#pragma once

#include "keys/yubikey/record.h"

namespace velkarn::yubikey {

/// Records the answers of the YubiKey that is plugged in, from slot 2 or else slot 1. Once the key has
/// answered, a time-out is retried until it answers again or is pulled.
AttributeBlock ReadResponseTables();

} // namespace velkarn::yubikey
