#pragma once

#include <QStackedWidget>

#include <optional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace velkarn {

class CellDelegate;

/// The numbers are stored in the settings.
enum class ListStyle { LargeIcons = 0, Details = 1, SmallIcons = 2, List = 3 };

/// One model in the four styles: icons and lists in a QListView, details in a QTreeView, with one
/// selection of whole rows between them. A double click, or Enter, activates the current row.
class ListViews : public QStackedWidget {
public:
    static constexpr int kLargeIconSize = 48;
    static constexpr int kSmallIconSize = 16;

    struct ViewNames {
        const char* icons;
        const char* details;
    };

    explicit ListViews(ViewNames names, QWidget* parent = nullptr);

    QListView* icons_view() const { return icons_; }
    QTreeView* details_view() const { return details_; }
    QAbstractItemView* current_view() const;
    QItemSelectionModel* selection() const { return selection_; }
    ListStyle list_style() const { return style_; }

    /// Ascending.
    std::vector<int> SelectedRows() const;
    std::optional<int> CurrentRow() const;

protected:
    /// Once, from the constructor of the subclass, whose members the model may read.
    void SetModel(QAbstractItemModel* model);
    /// `picture` is the side of the icons or thumbnails.
    void ApplyStyle(ListStyle style, int picture);
    /// Replaces the selection by the rows that are true. A `current` row becomes the current one and is
    /// shown.
    void SelectRows(const std::vector<bool>& rows, std::optional<int> current = std::nullopt);
    void SelectAllRows();
    /// Lets the user drag rows out, and calls OnDragStarted when he does.
    void EnableDrags();

    // These are guarded.
    virtual void OnRowActivated(int /*row*/) {}
    virtual void OnDragStarted() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activate(int row);

    QAbstractItemModel* model_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    QListView* icons_;
    QTreeView* details_;
    CellDelegate* cells_;
    ListStyle style_ = ListStyle::LargeIcons;
};

} // namespace velkarn
