#include "dataset/editor/selection_rules.h"

#include "base/path.h"
#include "base/wildcards.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <optional>

namespace velkarn::dastrel {
namespace {

using dslib::action;
using dslib::ActionMap;
using platform::FileKind;

bool IsFilesOnly(action chosen)
{
    return chosen == action::include_files || chosen == action::check_files;
}

/// Null when no folder above the path has an entry.
const ActionMap::value_type* NearestAbove(const ActionMap& actions, xstring path)
{
    while (IsAbsolutePath(path) && !IsRootDir(path)) {
        path = ParentDir(path);
        if (const auto found = actions.find(path); found != actions.end())
            return &*found;
    }
    return nullptr;
}

action InheritedAction(const ActionMap& actions, const xstring& path, FileKind kind)
{
    const ActionMap::value_type* above = NearestAbove(actions, path);
    if (!above)
        return action::exclude_path;
    if (!IsFilesOnly(above->second))
        return above->second;
    if (kind == FileKind::Folder || above->first != ParentDir(path))
        return action::exclude_path;
    return above->second == action::include_files ? action::include_path : action::check_path;
}

} // namespace

SelectionState GetSelectionState(const ActionMap& actions, const xstring& path, FileKind kind)
{
    const auto own = actions.find(path);
    SelectionState state{own == actions.end() ? InheritedAction(actions, path, kind) : own->second};
    if (kind != FileKind::Folder && IsFilesOnly(state.action))
        throw velkarn_error("DASTREL.ERR_INVALID_FILE_SELECTION_STATE", path);

    const xstring prefix = WithTrailingSlash(path);
    for (auto below = actions.upper_bound(prefix); below != actions.end() && below->first.starts_with(prefix);
         ++below) {
        // A script's paths may lead through a link.
        if (kind == FileKind::File)
            throw velkarn_error("DASTREL.ERR_FILE_CANT_HAVE_CHILDREN", path);
        state.differs_below |= below->second != state.action;
    }
    return state;
}

bool IsRedundant(const ActionMap& actions, const xstring& path)
{
    const auto own = actions.find(path);
    if (own == actions.end() || IsFilesOnly(own->second))
        return false;
    const ActionMap::value_type* above = NearestAbove(actions, path);
    if (!above || above->second != own->second)
        return false;
    // The entry may be an exception to a pattern.
    return std::ranges::none_of(actions, [&](const ActionMap::value_type& entry) {
        return entry.first != path && HasWildcards(GetFileName(entry.first)) &&
               IsPathWithin(path, ParentDir(entry.first));
    });
}

action NextAction(action current, FileKind kind)
{
    switch (current) {
    case action::exclude_path: return action::include_path;
    case action::include_path: return action::check_path;
    case action::check_path: return kind == FileKind::Folder ? action::include_files : action::exclude_path;
    case action::include_files: return action::check_files;
    case action::check_files: break;
    }
    return action::exclude_path;
}

} // namespace velkarn::dastrel
