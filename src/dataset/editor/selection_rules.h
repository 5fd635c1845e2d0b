#pragma once

#include "dataset/lib/selection.h"
#include "platform/file_types.h"

/// The mark that a script gives a path, and the mark that follows it.
namespace velkarn::dastrel {

struct SelectionState {
    /// For a file, one of the three "path" actions.
    dslib::action action = dslib::action::exclude_path;
    bool differs_below = false;

    bool operator==(const SelectionState&) const = default;
};

/// Throws when the script says something of the path that only a folder can mean.
SelectionState GetSelectionState(const dslib::ActionMap& actions, const xstring& path,
                                 platform::FileKind kind);

/// Whether the path has an entry that only repeats what it would inherit.
bool IsRedundant(const dslib::ActionMap& actions, const xstring& path);

/// Not selected, selected, by masks, and for a folder its files, and its files by masks; then round again.
dslib::action NextAction(dslib::action current, platform::FileKind kind);

} // namespace velkarn::dastrel
