#include "browser/ui/list/item_list.h"

#include "browser/ui/list/item_model.h"
#include "ui/dialogs.h"
#include "ui/guard.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace velkarn::browser {
namespace {

constexpr QPoint kKeyboardMenuOffset{25, 25};

template <class View>
class DragSource final : public View {
public:
    explicit DragSource(std::function<void()> on_drag) : on_drag_(std::move(on_drag)) {}

private:
    void startDrag(Qt::DropActions) override { RunGuarded(on_drag_); }

    std::function<void()> on_drag_;
};

} // namespace

ItemList::ItemList(Options options)
    : options_(std::move(options)), model_(new ItemModel(*this)), cells_(new ItemDelegate(this)),
      selection_(new QItemSelectionModel(model_, this)), views_(new QStackedLayout(this)),
      icons_(Named(new DragSource<QListView>([this] { StartDrag(); }), "icons")),
      details_(Named(new DragSource<QTreeView>([this] { StartDrag(); }), "details"))
{
    SetUpView(icons_);
    icons_->setUniformItemSizes(true);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setSelectionRectVisible(true);

    SetUpView(details_);
    details_->setUniformRowHeights(true);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setAllColumnsShowFocus(true);
    SetUpHeader();

    const auto selection_changed = Guard([this] {
        selected_.reset();
        OnSelectionChanged();
    });
    connect(selection_, &QItemSelectionModel::selectionChanged, this, selection_changed);
    connect(selection_, &QItemSelectionModel::currentChanged, this, selection_changed);

    LoadSettings();
    ApplyStyle();
    BindCommands();
}

ItemList::~ItemList()
{
    SaveSettings();
    // The subclass and its items have gone, so the views must not outlive this.
    selection_->disconnect(this);
    model_->Reset([this] { order_.clear(); });
    delete icons_;
    delete details_;
}

void ItemList::SetUpView(QAbstractItemView* view)
{
    view->setModel(model_);
    view->setSelectionModel(selection_);
    view->setItemDelegate(cells_);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setFrameShape(QFrame::NoFrame);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { RunGuarded([&] { OnOpen(order_.at(index.row())); }); });
    views_->addWidget(view);
}

void ItemList::SetUpHeader()
{
    QHeaderView* header = details_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([&] { SortByColumn(ListColumn(column)); }); });
}

QAbstractItemView* ItemList::view() const
{
    return static_cast<QAbstractItemView*>(views_->currentWidget());
}

std::vector<QWidget*> ItemList::Viewports() const
{
    return {icons_->viewport(), details_->viewport()};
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
    const auto before = [this](int left, int right) {
        return ascending_ ? Compare(left, right, sort_column_) < 0 : Compare(right, left, sort_column_) < 0;
    };
    const auto files =
        std::stable_partition(order_.begin(), order_.end(), [this](int i) { return IsFolder(i); });
    std::stable_sort(order_.begin(), files, before);
    std::stable_sort(files, order_.end(), before);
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
    details_->header()->setSortIndicator(int(column), ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    Resort();
}

const std::vector<int>& ItemList::SelectedItems() const
{
    if (!selected_) {
        std::vector<bool> rows(order_.size());
        for (const QItemSelectionRange& range : selection_->selection())
            if (range.isValid())
                std::fill(rows.begin() + range.top(), rows.begin() + range.bottom() + 1, true);
        selected_.emplace();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row])
                selected_->push_back(order_[row]);
    }
    return *selected_;
}

std::optional<int> ItemList::FocusedItem() const
{
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? std::optional(order_[current.row()]) : std::nullopt;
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

    // Qt's cost grows with the number of ranges, so neighbours share one.
    QItemSelection ranges;
    for (int row = 0; row < ItemCount(); ++row) {
        if (!wanted[order_[row]])
            continue;
        const int first = row;
        while (row + 1 < ItemCount() && wanted[order_[row + 1]])
            ++row;
        ranges.select(model_->index(first, 0), model_->index(row, ColumnCount() - 1));
    }

    if (!focused && !items.empty())
        focused = items.front();
    if (focused) {
        const auto row = std::find(order_.begin(), order_.end(), *focused) - order_.begin();
        selection_->setCurrentIndex(model_->index(int(row), 0), QItemSelectionModel::NoUpdate);
        view()->scrollTo(selection_->currentIndex());
    }
    selection_->select(ranges, QItemSelectionModel::ClearAndSelect);
}

void ItemList::SelectAll()
{
    // From nothing, or Qt would work out the difference range by range.
    selection_->clearSelection();
    selection_->select({model_->index(0, 0), model_->index(ItemCount() - 1, ColumnCount() - 1)},
                       QItemSelectionModel::Select);
    setFocus();
}

void ItemList::StartDrag()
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
        selection_->clearSelection();
    else if (!selection_->isSelected(hit))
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
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const std::optional<int> item = FocusedItem())
                RunGuarded([&] { OnOpen(*item); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velkarn::browser
