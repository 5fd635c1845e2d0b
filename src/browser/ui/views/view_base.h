#pragma once

#include "browser/core/browser_doc.h"
#include "browser/core/thumbnails/thumbnail_cache.h"
#include "browser/ui/commands/menu_layout.h"
#include "browser/ui/list/item_list.h"
#include "browser/ui/views/storage_view.h"

namespace velkarn {
struct FileType;
}

namespace velkarn::browser {

enum class ViewMode;

/// A list of a document's objects: what the folder's list and the results list have in common.
class CBrowserViewBase : public ItemList, public StorageView {
public:
    /// With Scroll::Keep, the objects that were selected and are still there stay so.
    void ShowObjects(const Objects& objects, Scroll scroll);
    /// Lets go of the storage, which is about to close.
    void Clear();
    /// After its name, description or keywords changed.
    void RedrawObject(const CEncryptedObject& object);

    CEncryptedObject& ObjectOf(int item) const { return *rows_[item].object; }
    /// In the order of the rows.
    Objects SelectedObjects() const;
    void SelectObjects(const Objects& objects);

    const CommandTarget& commands() const override { return *this; }
    CaptionMode caption_mode() const override;
    ItemCounts CountSelection() const override;

protected:
    CBrowserViewBase(CBrowserDoc& document, const xstring& settings_section);

    bool HasSelection() const { return !SelectedItems().empty(); }
    /// Null unless exactly one is selected.
    CEncryptedObject* OnlySelected() const;
    /// Whether the rows are deleted files, which can be read but not changed.
    virtual bool ShowsDeleted() const { return false; }
    virtual CaptionMode IdleCaptionMode() const = 0;
    /// What stands in the context menu above View.
    virtual MenuItems EditingMenuItems() const = 0;
    virtual MenuItems FilterMenuItems() const { return {Command::Filter}; }

    void OnOpen(int item) override;

    CBrowserDoc& document_;

private:
    struct Row {
        CEncryptedObject* object;
        /// Kept because a folder works its size out at every call.
        std::uint64_t size;
        mutable const FileType* type = nullptr;
    };

    const FileType& TypeOf(int item) const;
    std::vector<int> ItemsOf(const Objects& objects) const;
    void Decrypt();
    void BindViewingCommands();
    /// The selection, or without one every row.
    const std::vector<int>& ItemsToView() const { return HasSelection() ? SelectedItems() : SortedItems(); }
    void View(ViewMode mode);

    QString TextOf(int item, ListColumn column) const override;
    QString LabelOf(int item) const override;
    /// Among deleted files, an earlier version of one that is still there is told from one that has gone.
    bool IsReplacedVersion(const CEncryptedObject& object) const;
    QIcon IconOf(int item) const override;
    bool IsDimmed(int) const override { return ShowsDeleted(); }
    bool IsFolder(int item) const override { return !ObjectOf(item).IsFile(); }
    int Compare(int left, int right, ListColumn column) const override;
    void OnContextMenu(const QPoint& screen_point) override;
    void OnSelectionChanged() override;
    void OnDrag() override;

    std::vector<Row> rows_;
    mutable ThumbnailCache thumbnails_;
};

} // namespace velkarn::browser
