#include "browser/ui/list/item_list.h"

#include "browser/ui/list/item_model.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/list_cells.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace velkarn::browser {
namespace {

constexpr QPoint kKeyboardMenuOffset{25, 25};

} // namespace

ItemList::ItemList(Options options)
    : ListViews({"icons", "details"}), options_(std::move(options)), model_(new ItemModel(*this))
{
    SetModel(model_);
    EnableDrags();
    SetUpView(icons_view());
    SetUpView(details_view());
    connect(details_view()->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { SortByColumn(ListColumn(column)); }); });

    const auto selection_changed = Guard([this] {
        selected_.reset();
        OnSelectionChanged();
    });
    connect(selection(), &QItemSelectionModel::selectionChanged, this, selection_changed);
    connect(selection(), &QItemSelectionModel::currentChanged, this, selection_changed);

    ShowStyle(LoadSettings());
    BindCommands();
}

ItemList::~ItemList()
{
    SaveSettings();
    // The subclass and its items have gone, so the views must not outlive this.
    selection()->disconnect(this);
    model_->Reset([this] { order_.clear(); });
    delete icons_view();
    delete details_view();
}

void ItemList::SetUpView(QAbstractItemView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->installEventFilter(this);
}

std::vector<QWidget*> ItemList::Viewports() const
{
    return {icons_view()->viewport(), details_view()->viewport()};
}

void ItemList::ResetItems(int count, Scroll scroll)
{
    const QPoint position(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value());
    model_->Reset([&] {
        selected_.reset();
        order_.resize(count);
        std::iota(order_.begin(), order_.end(), 0);
        Sort();
    });
    if (scroll == Scroll::Keep)
        view()->doItemsLayout();
    view()->horizontalScrollBar()->setValue(scroll == Scroll::Keep ? position.x() : 0);
    view()->verticalScrollBar()->setValue(scroll == Scroll::Keep ? position.y() : 0);
    OnSelectionChanged();
}

void ItemList::RedrawItems()
{
    view()->viewport()->update();
}

void ItemList::Sort()
{
    SortFoldersFirst(
        order_, ascending_, [this](int item) { return IsFolder(item); },
        [this](int left, int right) { return Compare(left, right, sort_column_); });
}

void ItemList::Resort()
{
    const std::vector<int> selected = SelectedItems();
    const std::optional<int> focused = FocusedItem();
    model_->Reset([this] {
        selected_.reset();
        Sort();
    });
    Select(selected, focused);
}

void ItemList::SortByColumn(ListColumn column)
{
    if (column == sort_column_)
        ascending_ = !ascending_;
    sort_column_ = column;
    details_view()->header()->setSortIndicator(int(column),
                                               ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    Resort();
}

const std::vector<int>& ItemList::SelectedItems() const
{
    if (!selected_) {
        selected_.emplace();
        for (const int row : SelectedRows())
            selected_->push_back(order_[row]);
    }
    return *selected_;
}

std::optional<int> ItemList::FocusedItem() const
{
    const std::optional<int> row = CurrentRow();
    return row ? std::optional(order_[*row]) : std::nullopt;
}

void ItemList::SelectItems(const std::vector<int>& items)
{
    Select(items, std::nullopt);
}

void ItemList::Select(const std::vector<int>& items, std::optional<int> focused)
{
    std::vector<bool> wanted(order_.size());
    for (const int item : items)
        wanted[item] = true;
    std::vector<bool> rows(order_.size());
    for (int row = 0; row < ItemCount(); ++row)
        rows[row] = wanted[order_[row]];
    if (!focused && !items.empty())
        focused = items.front();
    std::optional<int> focused_row;
    if (focused)
        focused_row = int(std::find(order_.begin(), order_.end(), *focused) - order_.begin());
    SelectRows(rows, focused_row);
}

void ItemList::OnDragStarted()
{
    menu_at_release_ = false;
    OnDrag();
}

void ItemList::ShowContextMenu(const QContextMenuEvent& event)
{
    QWidget* viewport = view()->viewport();
    if (event.reason() == QContextMenuEvent::Keyboard)
        return OnContextMenu(viewport->mapToGlobal(kKeyboardMenuOffset));

    const QModelIndex hit = view()->indexAt(viewport->mapFromGlobal(event.globalPos()));
    if (!hit.isValid())
        selection()->clearSelection();
    else if (!selection()->isSelected(hit))
        SelectItems({order_[hit.row()]});
    setFocus();
    OnContextMenu(event.globalPos());
}

bool ItemList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        // While the right button is down it may yet start a drag.
        menu_at_release_ = QGuiApplication::mouseButtons() & Qt::RightButton;
        if (!menu_at_release_)
            RunGuarded([&] { ShowContextMenu(*static_cast<QContextMenuEvent*>(event)); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && std::exchange(menu_at_release_, false)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        RunGuarded([&] {
            ShowContextMenu({QContextMenuEvent::Mouse, mouse->pos(), mouse->globalPosition().toPoint()});
        });
    }
    return ListViews::eventFilter(watched, event);
}

} // namespace velkarn::browser
