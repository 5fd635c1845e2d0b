#pragma once

#include "base/xstring.h"

#include <optional>

/// The program's file dialogs. Those for dumps and logs remember their folders. Nothing means cancelled.
namespace velkarn::tokmere {

/// Either may or may not exist.
std::optional<xstring> ChooseNewList();
std::optional<xstring> ChooseListToOpen(bool& read_only);

std::optional<xstring> ChooseDumpToImport();
std::optional<xstring> ChooseDumpToWrite();
std::optional<xstring> ChooseLog();

} // namespace velkarn::tokmere
