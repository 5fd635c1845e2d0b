#pragma once

#include "platform/descriptor.h"

#include <string_view>

namespace platform {

enum class FolderUse {
    List,  ///< The folder can be listed and synced.
    Enter, ///< A folder that may be passed through but not listed is opened too; that one serves only in an
           ///< `At`.
};

/// Opens the folder `relative` below the open folder `top`, following no link on the way and never leaving
/// `top`, so that a folder swapped for a link between a look and an act leads nowhere: a link among the
/// components is ELOOP, and ".." is EXDEV. An empty path, or ".", is `top` itself. Whatever is then renamed,
/// opened or removed in the folder is reached as `At(folder.get(), name)` with Links::NoFollow.
Result<Descriptor> OpenFolderBeneath(int top, std::string_view relative, FolderUse use = FolderUse::List);

} // namespace platform
