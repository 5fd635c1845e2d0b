#pragma once

#include "dataset/lib/locations.h"

#include <optional>

/// The dialogs of the File menu. Nothing means cancelled.
namespace velkarn::dastrel {

/// "newDatasetDialog".
std::optional<dslib::DatasetFile> AskNewDatasetType();

/// "openDatasetDialog": a script of the two usual folders, or through its "elsewhere" button any backup
/// script.
std::optional<xstring> AskScriptToOpen();

/// "saveAsDialog", likewise. A name in the usual folder is given without a question, even when it is taken.
std::optional<xstring> AskWhereToSave(dslib::DatasetFile kind, const xstring& name);

} // namespace velkarn::dastrel
