#pragma once

namespace velkarn {

/// The format-8 handler, and the container and backup agents.
void RegisterStorageEngines();

} // namespace velkarn
