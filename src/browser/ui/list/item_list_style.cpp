#include "browser/core/settings.h"
#include "browser/ui/list/item_list.h"
#include "browser/ui/list/item_model.h"

#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>

// How an ItemList looks, the commands that change that, and the settings that keep it.
namespace velkarn::browser {
namespace {

struct ColumnSetting {
    const char16_t* name;
    int fallback;
    int minimum;
};

constexpr ColumnSetting kColumns[] = {
    {u"Col Name Width", 180, 36}, {u"Col Size Width", 60, 12},         {u"Col Type Width", 140, 28},
    {u"Col Date Width", 120, 24}, {u"Col Description Width", 320, 64},
};
/// The first widths suit a font of this height, and grow with a larger one.
constexpr int kSmallFontHeight = 12;
constexpr char16_t kListStyle[] = u"List Style";
constexpr char16_t kThumbnailView[] = u"Thumbnail View";
constexpr char16_t kSortColumn[] = u"Col Sort";
constexpr char16_t kSortOrder[] = u"Col Sort Order";
constexpr int kStyleMask = 0x3;

constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 48;
constexpr int kThumbnailSizes[] = {64, 128, 256};
constexpr int kPadding = 6;
constexpr int kTileLetters = 16;
constexpr int kTileLines = 2;
constexpr int kLineLetters = 32;

} // namespace

int ItemList::ColumnCount() const
{
    return int(options_.storage_items ? ListColumn::Description : ListColumn::Date) + 1;
}

int ItemList::PictureSize() const
{
    if (thumbnail_mode_ != ThumbnailMode::Off)
        return kThumbnailSizes[int(thumbnail_mode_) - int(ThumbnailMode::Small)];
    return style_ == ListStyle::LargeIcons ? kLargeIconSize : kSmallIconSize;
}

void ItemList::LoadSettings()
{
    const auto read = [this](const char16_t* name, int fallback) {
        return BrowserSettings().GetInt(options_.settings_section, name, fallback);
    };
    const int thumbnails = options_.storage_items ? read(kThumbnailView, int(ThumbnailMode::Small)) : 0;
    if (thumbnails >= int(ThumbnailMode::Small) && thumbnails <= int(ThumbnailMode::Large))
        thumbnail_mode_ = ThumbnailMode(thumbnails);
    else
        style_ = ListStyle(read(kListStyle, 0) & kStyleMask);

    const int font_height = std::max(fontMetrics().height(), kSmallFontHeight);
    for (int column = 0; column < ColumnCount(); ++column) {
        const auto& [name, fallback, minimum] = kColumns[column];
        details_->setColumnWidth(column,
                                 std::max(read(name, fallback * font_height / kSmallFontHeight), minimum));
    }
    if (const int column = read(kSortColumn, 0); column >= 0 && column < ColumnCount())
        sort_column_ = ListColumn(column);
    ascending_ = read(kSortOrder, 1) != 0;
    details_->header()->setSortIndicator(int(sort_column_),
                                         ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ItemList::SaveSettings() const
{
    const xstring& section = options_.settings_section;
    for (int column = 0; column < ColumnCount(); ++column)
        BrowserSettings().WriteInt(section, kColumns[column].name, details_->columnWidth(column));
    BrowserSettings().WriteInt(section, kSortColumn, int(sort_column_));
    BrowserSettings().WriteInt(section, kSortOrder, ascending_);
}

bool ItemList::HasStyle(ListStyle style, ThumbnailMode thumbnails) const
{
    return style_ == style && thumbnail_mode_ == thumbnails;
}

void ItemList::SetStyle(ListStyle style, ThumbnailMode thumbnails)
{
    style_ = style;
    thumbnail_mode_ = thumbnails;
    ApplyStyle();
    view()->scrollTo(selection_->currentIndex());
    BrowserSettings().WriteInt(options_.settings_section, kListStyle, int(style));
    if (options_.storage_items)
        BrowserSettings().WriteInt(options_.settings_section, kThumbnailView, int(thumbnails));
}

void ItemList::ApplyStyle()
{
    const bool tiles = style_ == ListStyle::LargeIcons;
    const int picture = PictureSize();
    const int letter = fontMetrics().averageCharWidth();
    const int line = fontMetrics().lineSpacing();
    const QSize cell = tiles ? QSize(std::max(picture + 2 * kPadding, kTileLetters * letter),
                                     picture + kTileLines * line + kPadding)
                             : QSize(picture + kLineLetters * letter, std::max(picture, line) + kPadding);
    cells_->SetCell(cell, tiles);
    icons_->setSpacing(tiles ? kPadding : 0);
    icons_->setFlow(style_ == ListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    icons_->verticalScrollBar()->setSingleStep(std::min(cell.height(), kLargeIconSize));

    const bool had_focus = hasFocus();
    views_->setCurrentWidget(style_ == ListStyle::Details ? static_cast<QWidget*>(details_) : icons_);
    view()->setIconSize({picture, picture});
    view()->doItemsLayout();
    setFocusProxy(view());
    if (had_focus)
        setFocus();
}

void ItemList::BindCommands()
{
    const auto bind_style = [this](Command command, ListStyle style,
                                   ThumbnailMode mode = ThumbnailMode::Off) {
        Bind(
            command, [=, this] { SetStyle(style, mode); }, {}, [=, this] { return HasStyle(style, mode); });
    };
    bind_style(Command::LargeIcons, ListStyle::LargeIcons);
    bind_style(Command::SmallIcons, ListStyle::SmallIcons);
    bind_style(Command::List, ListStyle::List);
    bind_style(Command::Details, ListStyle::Details);
    if (options_.storage_items) {
        bind_style(Command::SmallThumbnails, ListStyle::LargeIcons, ThumbnailMode::Small);
        bind_style(Command::MediumThumbnails, ListStyle::LargeIcons, ThumbnailMode::Medium);
        bind_style(Command::LargeThumbnails, ListStyle::LargeIcons, ThumbnailMode::Large);
    }

    const auto bind_sort = [this](Command command, ListColumn column) {
        const auto is_current = [=, this] { return sort_column_ == column; };
        const auto choose = [=, this] {
            if (!is_current())
                SortByColumn(column);
        };
        Bind(command, choose, {}, is_current);
    };
    bind_sort(Command::SortByName, ListColumn::Name);
    bind_sort(Command::SortBySize, ListColumn::Size);
    bind_sort(Command::SortByType, ListColumn::Type);
    bind_sort(Command::SortByDate, ListColumn::Date);
    Bind(
        Command::SortAscending, [this] { SortByColumn(sort_column_); }, {}, [this] { return ascending_; });
    Bind(
        Command::SelectAll, [this] { SelectAll(); }, [this] { return ItemCount() > 0; });
}

} // namespace velkarn::browser
