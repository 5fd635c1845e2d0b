#pragma once

#include "browser/operations/storage_operations.h"

namespace velkarn::browser {

/// The name of the storage for one source: "a.b.txt" gives "a.b.edc", or with double extensions
/// "a.b.txt.edc".
xstring StorageNameFor(const xstring& source, StorageKind kind);
/// Asks for the name of a storage for several sources, and remembers it as the next proposal.
xstring AskCombinedName(StorageKind kind, const OperationContext& context);

struct TargetFile {
    xstring path;
    bool replaces = false; ///< A file has the name, and is still untouched.
};

/// Asks while something has the name. Replace is not offered for a folder, nor for a file that is one of
/// `untouchable` or lies in one. Throws `user_abort` when the user cancels.
TargetFile ConfirmTargetName(const xstring& folder, xstring name, const std::vector<xstring>& untouchable,
                             const OperationContext& context);

} // namespace velkarn::browser
