#pragma once

#include "base/xstring.h"

#include <vector>

/// Copying, moving, linking and deleting on disk. Paths are literal and links are never followed. Conflicts,
/// errors and progress go through the prompts, so any thread may run these; Cancel and Abort throw
/// `user_abort`.
namespace velkarn::browser {

/// Those that do not lie in `folder` already.
std::vector<xstring> PathsFromElsewhere(std::vector<xstring> paths, const xstring& folder);

/// Folders of one name merge. A file that is replaced stays until its replacement is whole. Both return
/// whether everything arrived.
bool CopyPaths(const std::vector<xstring>& paths, const xstring& folder);
/// Between file systems, each file is deleted once its copy is on disk.
bool MovePaths(const std::vector<xstring>& paths, const xstring& folder);

/// For good, without shredding.
void DeletePaths(const std::vector<xstring>& paths);

/// Links named "name - Shortcut", then "name - Shortcut 2" and so on. The first error is thrown.
void CreateShortcuts(const std::vector<xstring>& targets, const xstring& folder);

} // namespace velkarn::browser
