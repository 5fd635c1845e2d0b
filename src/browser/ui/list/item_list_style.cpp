#include "browser/core/settings.h"
#include "browser/ui/list/item_list.h"
#include "browser/ui/list/item_model.h"
#include "ui/list_cells.h"

#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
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
constexpr char16_t kListStyle[] = u"List Style";
constexpr char16_t kThumbnailView[] = u"Thumbnail View";
constexpr char16_t kSortColumn[] = u"Col Sort";
constexpr char16_t kSortOrder[] = u"Col Sort Order";
constexpr int kStyleMask = 0x3;

constexpr int kThumbnailSizes[] = {64, 128, 256};

int PictureSizeOf(ListStyle style, ThumbnailMode thumbnails)
{
    if (thumbnails != ThumbnailMode::Off)
        return kThumbnailSizes[int(thumbnails) - int(ThumbnailMode::Small)];
    return style == ListStyle::LargeIcons ? ListViews::kLargeIconSize : ListViews::kSmallIconSize;
}

} // namespace

int ItemList::ColumnCount() const
{
    return int(options_.storage_items ? ListColumn::Description : ListColumn::Date) + 1;
}

int ItemList::PictureSize() const
{
    return PictureSizeOf(list_style(), thumbnail_mode_);
}

ListStyle ItemList::LoadSettings()
{
    const auto read = [this](const char16_t* name, int fallback) {
        return BrowserSettings().GetInt(options_.settings_section, name, fallback);
    };
    ListStyle style = ListStyle::LargeIcons;
    const int thumbnails = options_.storage_items ? read(kThumbnailView, int(ThumbnailMode::Small)) : 0;
    if (thumbnails >= int(ThumbnailMode::Small) && thumbnails <= int(ThumbnailMode::Large))
        thumbnail_mode_ = ThumbnailMode(thumbnails);
    else
        style = ListStyle(read(kListStyle, 0) & kStyleMask);

    for (int column = 0; column < ColumnCount(); ++column) {
        const auto& [name, fallback, minimum] = kColumns[column];
        details_view()->setColumnWidth(
            column, std::max(read(name, FirstColumnWidth(fallback, fontMetrics())), minimum));
    }
    if (const int column = read(kSortColumn, 0); column >= 0 && column < ColumnCount())
        sort_column_ = ListColumn(column);
    ascending_ = read(kSortOrder, 1) != 0;
    details_view()->header()->setSortIndicator(int(sort_column_),
                                               ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    return style;
}

void ItemList::SaveSettings() const
{
    const xstring& section = options_.settings_section;
    for (int column = 0; column < ColumnCount(); ++column)
        BrowserSettings().WriteInt(section, kColumns[column].name, details_view()->columnWidth(column));
    BrowserSettings().WriteInt(section, kSortColumn, int(sort_column_));
    BrowserSettings().WriteInt(section, kSortOrder, ascending_);
}

bool ItemList::HasStyle(ListStyle style, ThumbnailMode thumbnails) const
{
    return list_style() == style && thumbnail_mode_ == thumbnails;
}

void ItemList::SetStyle(ListStyle style, ThumbnailMode thumbnails)
{
    thumbnail_mode_ = thumbnails;
    ShowStyle(style);
    view()->scrollTo(selection()->currentIndex());
    BrowserSettings().WriteInt(options_.settings_section, kListStyle, int(style));
    if (options_.storage_items)
        BrowserSettings().WriteInt(options_.settings_section, kThumbnailView, int(thumbnails));
}

void ItemList::ShowStyle(ListStyle style)
{
    ApplyStyle(style, PictureSizeOf(style, thumbnail_mode_));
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
        Command::SelectAll,
        [this] {
            SelectAllRows();
            setFocus();
        },
        [this] { return ItemCount() > 0; });
}

} // namespace velkarn::browser
