#pragma once

#include "browser/core/browser_doc.h"
#include "browser/ui/views/storage_view.h"

#include <QTreeWidget>

#include <unordered_map>

namespace velkarn::browser {

/// The folders of a container or a backup. Its current item is the document's current folder.
class CBrowserTree final : public QTreeWidget, public CommandTarget, public StorageView {
public:
    explicit CBrowserTree(CBrowserDoc& document);
    ~CBrowserTree() override;

    /// Builds the tree anew from the document. Open branches stay open, and one that has gained a folder
    /// opens.
    void Rebuild();
    void SelectCurrentFolder();
    void Clear();

    const CommandTarget& commands() const override { return *this; }
    CaptionMode caption_mode() const override;
    ItemCounts CountSelection() const override;

private:
    QTreeWidgetItem* NewBranch(CEncryptedFolder& folder);
    void BindCommands();
    /// The folder; for a root, which has no place of its own, all that it holds.
    Objects ChosenObjects() const;
    void Decrypt();
    void ToggleBranch();
    void startDrag(Qt::DropActions) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    CBrowserDoc& document_;
    std::unordered_map<const CEncryptedFolder*, QTreeWidgetItem*> items_;
};

} // namespace velkarn::browser
