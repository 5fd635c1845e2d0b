#pragma once

#include "base/xstring.h"

#include <vector>

// Changes that a document could not store, named where the user finds them when nobody was there to ask.
namespace velkarn::browser {

/// Says on standard error that the changes to the storage since its open are lost, and why, and keeps the
/// same text in the settings folder for the next start. `added` are the paths that the lost adds came
/// from. Never throws.
void RecordUnstoredChanges(const xstring& storage_path, const xstring& reason,
                           const std::vector<xstring>& added);

/// The text that RecordUnstoredChanges writes.
xstring DescribeUnstoredChanges(const xstring& storage_path, const xstring& reason,
                                const std::vector<xstring>& added);

/// Takes what earlier runs recorded, so that it is shown once. Empty when there is nothing.
xstring TakeUnstoredChangesOfEarlierRuns();

/// Shows what TakeUnstoredChangesOfEarlierRuns gives, if anything.
void TellUnstoredChangesOfEarlierRuns();

} // namespace velkarn::browser
