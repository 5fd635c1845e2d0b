#pragma once

#include "ui/dialogs.h"

class QTreeWidget;

namespace velkarn::browser {

class CBrowserDoc;
class CEncryptedFolder;

/// "destinationFolderDialog": a folder of an open document.
class CDestinationFolderDialog final : public Dialog {
public:
    explicit CDestinationFolderDialog(const CBrowserDoc& document);

    /// Null in a backup that holds nothing.
    CEncryptedFolder* folder() const;

private:
    QTreeWidget* tree_;
};

} // namespace velkarn::browser
