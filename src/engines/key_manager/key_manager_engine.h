#pragma once

namespace velkarn {

/// Registers the key manager, which asks through the key prompt in use.
void RegisterKeyManager();

} // namespace velkarn
