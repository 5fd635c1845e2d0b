#pragma once

#include "recovery/scan/container_parameters.h"

namespace velkarn::recovery {

/// Asks the user for the key of the file's data, and proves it wherever the parameters allow. For formats 6
/// and 7 a failure is shown and gives nothing, so that the user can try again. For format 8, whose prompt
/// itself asks until the key is right, every failure is thrown, cancelling included.
std::optional<SecretBytes> AcquireKey(const ContainerParameters& parameters, const xstring& file_name);

} // namespace velkarn::recovery
