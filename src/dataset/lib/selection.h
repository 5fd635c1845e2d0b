#pragma once

#include "base/xstring.h"

#include <map>
#include <set>

namespace velkarn::dslib {

/// What a script says about a path. An entry further down overrides it.
enum class action {
    include_path,  ///< The whole tree, or the file.
    exclude_path,  ///< Nothing.
    check_path,    ///< The tree's files that the masks allow.
    include_files, ///< The folder's own files.
    check_files,   ///< The folder's own files that the masks allow.
};

/// Paths compare exactly, and only the root ends in "/". The last component may be a pattern.
using ActionMap = std::map<xstring, action>;
/// Normalised masks.
using MaskSet = std::set<xstring_nocase>;

/// The objects of a backup or a fileset.
struct Selection {
    ActionMap actions{};
    /// These only make exceptions to the exclude masks.
    MaskSet include_masks{};
    MaskSet exclude_masks{};

    bool operator==(const Selection&) const = default;
};

/// "report" becomes "report.*", ".txt" becomes "*.txt". Throws for a mask that names a folder.
xstring NormalizeMask(xstring mask);

} // namespace velkarn::dslib
