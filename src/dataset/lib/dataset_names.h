#pragma once

#include "dataset/lib/locations.h"

/// A script's name stands for one file in its kind's own folder, and a mask for names in any folder. Neither
/// ever leads to another folder.
namespace velkarn::dslib {

/// Whether `name` can stand for no file outside its folder: it holds no "/" and no zero character.
bool IsBareName(const xstring& name);

/// Why a script of `kind` cannot be given the typed name, ready to show; empty when it can. The name is taken
/// trimmed, with inner white space collapsed, and must leave room for the extension; a fileset's name also
/// names its encrypted fileset.
xstring ScriptNameProblem(DatasetFile kind, const xstring& typed);
/// The same for a mask, which must be a name that a file could have.
xstring MaskProblem(const xstring& typed);

} // namespace velkarn::dslib
