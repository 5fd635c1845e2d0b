#pragma once

#include "base/xstring.h"
#include "suite/storage_access.h"

#include <optional>

/// Nothing means cancelled. Any thread may call these.
namespace velkarn::browser {

/// "itemNameDialog": the text as typed, which the caller checks.
std::optional<xstring> AskItemName(const xstring& title, const xstring& name);

/// "containerNameDialog": a checked name for a new file, without its extension.
std::optional<xstring> AskContainerName(const xstring& proposed, StorageKind kind);

} // namespace velkarn::browser
