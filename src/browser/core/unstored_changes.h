#pragma once

#include "base/xstring.h"

#include <vector>

// Changes that a document could not store, named where the user finds them when nobody was there to ask.
namespace velkarn::browser {

/// What the user may want to do again.
struct UnstoredChanges {
    std::vector<xstring> added;  ///< The paths that adds came from.
    std::vector<xstring> edited; ///< Files of the storage, by their path in it, changed in another program.
};

/// Says on standard error that the changes to the storage since its open are lost, and why, and keeps the
/// same text in the settings folder for the next start. Never throws.
void RecordUnstoredChanges(const xstring& storage_path, const xstring& reason,
                           const UnstoredChanges& changes);

/// The text that RecordUnstoredChanges writes.
xstring DescribeUnstoredChanges(const xstring& storage_path, const xstring& reason,
                                const UnstoredChanges& changes);

/// Takes what earlier runs recorded, so that it is shown once. Empty when there is nothing.
xstring TakeUnstoredChangesOfEarlierRuns();

/// Shows what TakeUnstoredChangesOfEarlierRuns gives, if anything.
void TellUnstoredChangesOfEarlierRuns();

} // namespace velkarn::browser
