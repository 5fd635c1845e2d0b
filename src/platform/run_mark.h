#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Sixteen hexadecimal digits that name this run of the process, the same for all of its threads. While the
/// process lives, its mark is on record in the runtime folder, so that whoever finds something left under the
/// mark can tell whether its run is gone. A run that could not be put on record counts as gone to others.
const std::string& ThisRunMark();

/// Whether a well-formed mark's run has ended, and it is not this one; its record is then removed. A mark
/// that was never on record here counts as ended. Anything else than sixteen lower-case hexadecimal digits is
/// no mark of ours, and not gone.
bool IsRunGone(std::string_view mark);

/// Whether the text is a well-formed mark.
bool IsRunMark(std::string_view text);

} // namespace platform
