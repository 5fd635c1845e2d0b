#pragma once

#include "browser/core/encrypted_object.h"

namespace velkarn::browser {

/// How views and the application follow a document. Calls arrive on the thread that gave the command, never
/// from inside a long call, and only when the model is consistent. An observer may remove itself in any of
/// them, but must not destroy the document there.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;

    /// Items were added, removed, replaced or moved, in any folder, and a backup may have new targets: bring
    /// the tree and the list in line. The current folder may be another one too. Objects that have gone are
    /// destroyed only after this call, so a view that keeps its own array of pointers is never left dangling.
    virtual void OnContentsChanged() {}
    /// A name, a description or the keywords.
    virtual void OnItemChanged(CEncryptedObject&) {}
    virtual void OnCurrentFolderChanged() {}
    /// Select these items of the current folder and scroll to the first.
    virtual void OnSelectItems(const Objects&) {}
    /// CBrowserDoc::results is another list, perhaps an empty one.
    virtual void OnResultsChanged() {}
    /// Between the normal view and the results.
    virtual void OnViewModeChanged() {}
    /// The modified flag, the statistics or the storage's descriptions.
    virtual void OnStateChanged() {}

    /// The storage is about to go, and every object with it: let go of them all.
    virtual void OnClosing() {}
    /// The document is finished with; its owner destroys it once the command has returned.
    virtual void OnClosed(CBrowserDoc&) {}
};

} // namespace velkarn::browser
