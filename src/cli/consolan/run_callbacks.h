#pragma once

#include "cli/consolan/run_settings.h"

namespace velkarn::consolan {

/// Answers from the command line, or else asks. `required_rights` are key_rights bits.
KeyCallback MakeRunKeyCallback(const RunSettings& run, std::uint8_t required_rights);

/// The run's policies, for one add or extraction. An error that is passed over without a question is printed.
TransferCallbacks MakeTransferCallbacks(const RunSettings& run);

/// A progress callback that shows nothing, and cancels on Ctrl+C.
bool GoOnUnlessStopped(const xstring& text, int first, int second);

} // namespace velkarn::consolan
