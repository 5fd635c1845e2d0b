#pragma once

#include "platform/file_types.h"

namespace dori {

/// In the form of a file's times, so that the two compare.
platform::Timestamp CurrentTime();

} // namespace dori
