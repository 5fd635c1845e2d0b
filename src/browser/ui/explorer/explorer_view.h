#pragma once

#include "browser/ui/explorer/folder_contents.h"
#include "browser/ui/frame/caption_bar.h"
#include "browser/ui/list/item_list.h"

#include <unordered_set>

namespace velkarn::browser {

class CBrowserStatusBar;
class CExplorerDoc;

/// "explorerList": the explorer's folder on disk, with the commands for its items.
class CExplorerView final : public ItemList {
public:
    explicit CExplorerView(CExplorerDoc& document);

    /// Reads the folder. While that is the same one, the selection and the place stay.
    void FillList();
    /// In the order shown.
    std::vector<xstring> SelectedPaths() const;
    CaptionMode caption_mode() const;
    void ShowStatus(CBrowserStatusBar& bar) const;

private:
    /// How many of the selected items are of each kind.
    struct Survey {
        std::size_t items = 0;
        std::size_t containers = 0;
        std::size_t backups = 0;
        std::size_t folders = 0;  ///< Links to folders are not counted here.
        std::size_t ordinary = 0; ///< Files and folders that can be encrypted.

        bool All(std::size_t count) const { return items > 0 && count == items; }
        std::size_t storages() const { return containers + backups; }
    };

    const FileEntry& EntryOf(int item) const { return contents_.entries[shown_[item]]; }
    void ShowContents(FolderContents contents, Scroll scroll);

    void BindViewCommands();
    void BindStorageCommands();
    void BindFileCommands();
    bool CanVerify() const;
    void PutOnClipboard(bool cut);

    QString TextOf(int item, ListColumn column) const override;
    QIcon IconOf(int item) const override { return EntryOf(item).icon; }
    bool IsDimmed(int item) const override
    {
        return IsHidden(EntryOf(item)) || cut_.contains(EntryOf(item).path);
    }
    bool IsFolder(int item) const override { return EntryOf(item).opens_as_folder; }
    int Compare(int left, int right, ListColumn column) const override;
    void OnOpen(int item) override;
    void OnContextMenu(const QPoint& screen_point) override;
    void OnSelectionChanged() override;
    void OnDrag() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CExplorerDoc& document_;
    xstring folder_; ///< Whose contents are shown.
    FolderContents contents_;
    std::vector<std::size_t> shown_; ///< Each item's position among the entries.
    bool containers_only_;
    Survey selection_;
    std::unordered_set<xstring> cut_;
};

} // namespace velkarn::browser
