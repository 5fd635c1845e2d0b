#include "ui/list_views.h"

#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/list_cells.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace velkarn {
namespace {

constexpr int kPadding = 6;
constexpr int kTileLetters = 16;
constexpr int kTileLines = 2;
constexpr int kLineLetters = 32;

/// Hands the start of a drag to its list.
template <class View>
class DragSource final : public View {
public:
    explicit DragSource(std::function<void()> on_drag) : on_drag_(std::move(on_drag)) {}

private:
    void startDrag(Qt::DropActions) override { RunGuarded(on_drag_); }

    std::function<void()> on_drag_;
};

} // namespace

ListViews::ListViews(ViewNames names, QWidget* parent)
    : QStackedWidget(parent),
      icons_(Named(new DragSource<QListView>([this] { OnDragStarted(); }), names.icons)),
      details_(Named(new DragSource<QTreeView>([this] { OnDragStarted(); }), names.details)),
      cells_(new CellDelegate(this))
{
    details_->setHeader(new RightMarginHeader);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{icons_, details_}) {
        view->setItemDelegate(cells_);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        // Not `activated`, which some desktops send for a single click.
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { Activate(index.row()); });
        addWidget(view);
    }
    icons_->setUniformItemSizes(true);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setSelectionRectVisible(true);
    icons_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    details_->setUniformRowHeights(true);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setAllColumnsShowFocus(true);
    QHeaderView* header = details_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
}

void ListViews::SetModel(QAbstractItemModel* model)
{
    model_ = model;
    selection_ = new QItemSelectionModel(model, this);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{icons_, details_}) {
        view->setModel(model);
        view->setSelectionModel(selection_);
    }
}

QAbstractItemView* ListViews::current_view() const
{
    return static_cast<QAbstractItemView*>(currentWidget());
}

void ListViews::ApplyStyle(ListStyle style, int picture)
{
    style_ = style;
    const bool tiles = style == ListStyle::LargeIcons;
    const int letter = fontMetrics().averageCharWidth();
    const int line = fontMetrics().lineSpacing();
    const QSize cell = tiles ? QSize(std::max(picture + 2 * kPadding, kTileLetters * letter),
                                     picture + kTileLines * line + kPadding)
                             : QSize(picture + kLineLetters * letter, std::max(picture, line) + kPadding);
    cells_->SetCell(cell, tiles);
    icons_->setSpacing(tiles ? kPadding : 0);
    icons_->setFlow(style == ListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->verticalScrollBar()->setSingleStep(std::min(cell.height(), kLargeIconSize));

    const bool had_focus = hasFocus() || (focusProxy() && focusProxy()->hasFocus());
    setCurrentWidget(style == ListStyle::Details ? static_cast<QWidget*>(details_) : icons_);
    current_view()->setIconSize({picture, picture});
    current_view()->doItemsLayout();
    setFocusProxy(currentWidget());
    if (had_focus)
        setFocus();
}

std::vector<int> ListViews::SelectedRows() const
{
    std::vector<bool> selected(model_->rowCount());
    for (const QItemSelectionRange& range : selection_->selection())
        if (range.isValid())
            std::fill(selected.begin() + range.top(), selected.begin() + range.bottom() + 1, true);
    std::vector<int> rows;
    for (int row = 0; row < std::ssize(selected); ++row)
        if (selected[row])
            rows.push_back(row);
    return rows;
}

std::optional<int> ListViews::CurrentRow() const
{
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? std::optional(current.row()) : std::nullopt;
}

void ListViews::SelectRows(const std::vector<bool>& rows, std::optional<int> current)
{
    // Qt's cost grows with the number of ranges, so neighbours share one.
    const int last_column = model_->columnCount() - 1;
    QItemSelection ranges;
    for (int row = 0; row < std::ssize(rows); ++row) {
        if (!rows[row])
            continue;
        const int first = row;
        while (row + 1 < std::ssize(rows) && rows[row + 1])
            ++row;
        ranges.append({model_->index(first, 0), model_->index(row, last_column)});
    }
    if (current) {
        selection_->setCurrentIndex(model_->index(*current, 0), QItemSelectionModel::NoUpdate);
        current_view()->scrollTo(selection_->currentIndex());
    }
    selection_->select(ranges, QItemSelectionModel::ClearAndSelect);
}

void ListViews::SelectAllRows()
{
    // From nothing, or Qt would work out the difference range by range.
    selection_->clearSelection();
    selection_->select(
        {model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1)},
        QItemSelectionModel::Select);
}

void ListViews::EnableDrags()
{
    icons_->setDragEnabled(true);
    details_->setDragEnabled(true);
}

bool ListViews::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const std::optional<int> row = CurrentRow();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row) {
            Activate(*row);
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

void ListViews::Activate(int row)
{
    RunGuarded([&] { OnRowActivated(row); });
}

} // namespace velkarn
