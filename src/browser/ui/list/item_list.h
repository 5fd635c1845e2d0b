#pragma once

#include "base/xstring.h"
#include "browser/ui/commands/command_target.h"
#include "ui/list_views.h"

#include <QIcon>

#include <optional>
#include <vector>

namespace velkarn::browser {

class ItemModel;

// The numbers of these are stored in the settings, like those of ListStyle.
enum class ListColumn { Name, Size, Type, Date, Description };
enum class ThumbnailMode { Off, Small, Medium, Large };

/// A list of files in every style, with its columns, sorting, selection and settings. It binds the style and
/// sort commands and Select All. The subclass keeps the items and knows them by their index, which sorting
/// does not change; texts and pictures are asked for only when a row is painted.
class ItemList : public ListViews, public CommandTarget {
public:
    enum class Scroll { ToTop, Keep };

    ~ItemList() override;

    int ItemCount() const { return static_cast<int>(order_.size()); }
    /// In the order of the rows.
    const std::vector<int>& SortedItems() const { return order_; }
    const std::vector<int>& SelectedItems() const;
    std::optional<int> FocusedItem() const;
    /// Replaces the selection, and focuses and shows the first of the items.
    void SelectItems(const std::vector<int>& items);

    /// The view of the present style: "icons" or "details".
    QAbstractItemView* view() const { return current_view(); }
    ThumbnailMode thumbnail_mode() const { return thumbnail_mode_; }
    /// The side of an item's picture in the present style.
    int PictureSize() const;

protected:
    struct Options {
        xstring settings_section;
        /// Adds the Description column and the three thumbnail modes.
        bool storage_items = false;
    };

    explicit ItemList(Options options);

    /// The items have changed: shows `count` of them, sorted, with none selected.
    void ResetItems(int count, Scroll scroll = Scroll::ToTop);
    /// Keeps the selection.
    void Resort();
    void RedrawItems();
    /// Both views', for a FileDropTarget.
    std::vector<QWidget*> Viewports() const;

    virtual QString TextOf(int item, ListColumn column) const = 0;
    /// The text under a large icon or a thumbnail.
    virtual QString LabelOf(int item) const { return TextOf(item, ListColumn::Name); }
    /// Plain text.
    virtual QString TipOf(int item) const { return LabelOf(item); }
    virtual QIcon IconOf(int item) const = 0;
    virtual bool IsDimmed(int /*item*/) const { return false; }
    /// Folders come first in both directions.
    virtual bool IsFolder(int item) const = 0;
    /// Negative when `left` comes first in ascending order.
    virtual int Compare(int left, int right, ListColumn column) const = 0;

    // These are guarded.
    /// A double click, or Enter.
    virtual void OnOpen(int item) = 0;
    /// The selection is already what the click made it.
    virtual void OnContextMenu(const QPoint& screen_point) = 0;
    virtual void OnSelectionChanged() = 0;
    /// Start the drag of the selection with StartFileDrag.
    virtual void OnDrag() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ItemModel;

    void OnRowActivated(int row) override { OnOpen(order_.at(row)); }
    void OnDragStarted() override;
    void SetUpView(QAbstractItemView* view);
    void BindCommands();
    /// Returns the style to show.
    ListStyle LoadSettings();
    void SaveSettings() const;
    bool HasStyle(ListStyle style, ThumbnailMode thumbnails) const;
    void SetStyle(ListStyle style, ThumbnailMode thumbnails);
    void ShowStyle(ListStyle style);
    void SortByColumn(ListColumn column);
    void Sort();
    int ColumnCount() const;
    void Select(const std::vector<int>& items, std::optional<int> focused);
    void ShowContextMenu(const QContextMenuEvent& event);

    Options options_;
    ItemModel* model_;
    ThumbnailMode thumbnail_mode_ = ThumbnailMode::Off;
    ListColumn sort_column_ = ListColumn::Name;
    bool ascending_ = true;
    bool menu_at_release_ = false;
    std::vector<int> order_;
    mutable std::optional<std::vector<int>> selected_;
};

} // namespace velkarn::browser
