#pragma once

#include "support/core/files.h"

namespace test {

/// Points everything that a program of the suite may touch into `root`, away from the user's own files.
void EnterSandbox(const TempDir& root);

} // namespace test
