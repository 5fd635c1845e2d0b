#pragma once

#include "dataset/lib/locations.h"

#include <optional>

namespace velkarn::wizard {

/// "NewBackup", "NewFileset", or no argument to leave the choice to the user. Anything else throws.
std::optional<dslib::DatasetFile> ParseKind(const std::vector<xstring>& arguments);

/// Asks for a name ("newScriptDialog") and writes an empty script into the kind's folder, never over another.
/// Gives its path, or nothing when cancelled.
std::optional<xstring> CreateScript(std::optional<dslib::DatasetFile> kind);

void OpenInEditor(const xstring& script);

} // namespace velkarn::wizard
