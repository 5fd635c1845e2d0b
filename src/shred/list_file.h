#pragma once

#include "base/xstring.h"

#include <vector>

/// The files in which one program hands a selection to another: UTF-8 with a byte-order mark, and one
/// absolute, literal path on each line, which ends in CR LF.
namespace velkarn {

/// Writes a new private file in the temporary folder and returns its path. `target`, when given, is the first
/// line; `paths` follow sorted, each once. A path with a line break or a blank at its end could be read as
/// another file's, and is refused.
xstring WriteListFile(const xstring& prefix, std::vector<xstring> paths, const xstring& target = {});

/// The lines in order. Throws for anything but a whole list file.
std::vector<xstring> ReadListFile(const xstring& path);

} // namespace velkarn
