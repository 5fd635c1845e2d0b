#pragma once

namespace velkarn::consolan {

/// Carries out the one command that the switches give, and returns the exit code.
int ConsolanMain(int argc, char** argv);

} // namespace velkarn::consolan
