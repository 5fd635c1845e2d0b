#include "browser/ui/views/view_base.h"

#include "base/number_text.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "ui/file_types.h"
#include "ui/text.h"

#include <unordered_set>

namespace velkarn::browser {
namespace {

template <class Value>
int Order(const Value& left, const Value& right)
{
    return left < right ? -1 : right < left;
}

/// Only A to Z are folded. Names that differ in nothing else still have a fixed order.
int CompareCaseBlind(std::u16string_view left, std::u16string_view right)
{
    const auto fold = [](char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit; };
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
        if (const int difference = fold(left[i]) - fold(right[i]))
            return difference;
    return left.size() != right.size() ? Order(left.size(), right.size()) : left.compare(right);
}

} // namespace

CBrowserViewBase::CBrowserViewBase(CBrowserDoc& document, const xstring& settings_section)
    : ItemList({.settings_section = settings_section, .storage_items = true}), document_(document),
      thumbnails_(BrowserApp().thumbnailer(), [this] { RedrawItems(); })
{
    BindViewingCommands();
    const auto has_selection = [this] { return HasSelection(); };
    Bind(
        Command::Decrypt, [this] { Decrypt(); }, has_selection);
    if (document.IsBackup())
        Bind(
            Command::RestoreTo, [this] { Decrypt(); }, has_selection);
    Bind(
        Command::Rename, [this] { document_.RenameItem(*OnlySelected()); },
        [this] { return OnlySelected() && document_.CanEdit(*OnlySelected()); });
    Bind(
        Command::Comment, [this] { document_.EditComment(*OnlySelected()); },
        [this] { return OnlySelected() && document_.CanComment(*OnlySelected()); });
}

void CBrowserViewBase::ShowObjects(const Objects& objects, Scroll scroll)
{
    const Objects selected = scroll == Scroll::Keep ? SelectedObjects() : Objects();
    thumbnails_.DropWaiting();
    rows_.clear();
    rows_.reserve(objects.size());
    for (CEncryptedObject* object : objects)
        rows_.push_back({object, object->GetSize()});
    ResetItems(static_cast<int>(rows_.size()), scroll);
    if (!selected.empty())
        SelectObjects(selected);
}

void CBrowserViewBase::Clear()
{
    ShowObjects({}, Scroll::ToTop);
    thumbnails_.CancelThumbnails();
}

void CBrowserViewBase::RedrawObject(const CEncryptedObject& object)
{
    for (Row& row : rows_) {
        if (row.object == &object) {
            row = {row.object, object.GetSize()};
            return Resort();
        }
    }
}

Objects CBrowserViewBase::SelectedObjects() const
{
    Objects objects;
    for (const int item : SelectedItems())
        objects.push_back(rows_[item].object);
    return objects;
}

CEncryptedObject* CBrowserViewBase::OnlySelected() const
{
    return SelectedItems().size() == 1 ? &ObjectOf(SelectedItems().front()) : nullptr;
}

std::vector<int> CBrowserViewBase::ItemsOf(const Objects& objects) const
{
    const std::unordered_set wanted(objects.begin(), objects.end());
    std::vector<int> items;
    for (const int item : SortedItems())
        if (wanted.contains(rows_[item].object))
            items.push_back(item);
    return items;
}

void CBrowserViewBase::SelectObjects(const Objects& objects)
{
    SelectItems(ItemsOf(objects));
}

void CBrowserViewBase::Decrypt()
{
    if (ShowsDeleted())
        document_.DecryptScatteredItems(SelectedObjects());
    else
        document_.DecryptItems(SelectedObjects());
}

CaptionMode CBrowserViewBase::caption_mode() const
{
    if (!HasSelection())
        return IdleCaptionMode();
    return OnlySelected() && OnlySelected()->IsFile() ? CaptionMode::View : CaptionMode::Decrypt;
}

ItemCounts CBrowserViewBase::CountSelection() const
{
    return CountItems(SelectedObjects());
}

const FileType& CBrowserViewBase::TypeOf(int item) const
{
    const Row& row = rows_[item];
    if (!row.type) {
        const CEncryptedObject& object = *row.object;
        row.type = !object.IsFile()  ? &FolderType()
                   : object.IsLink() ? &LinkType()
                                     : &FileTypeOf(ToQt(object.name()));
    }
    return *row.type;
}

QString CBrowserViewBase::TextOf(int item, ListColumn column) const
{
    const CEncryptedObject& object = ObjectOf(item);
    switch (column) {
    case ListColumn::Name: return ToQt(object.name());
    case ListColumn::Size: return ToQt(SizeToText(rows_[item].size));
    case ListColumn::Type: return TypeOf(item).name;
    case ListColumn::Date: return object.time() ? DateTimeText(object.time()->seconds) : QString();
    case ListColumn::Description: {
        const QString description = ToQt(object.GetDescriptionText());
        if (!IsReplacedVersion(object))
            return description;
        return Text("BROWSER.REPLACED_VERSION") + (description.isEmpty() ? "" : "; " + description);
    }
    }
    return {};
}

QString CBrowserViewBase::LabelOf(int item) const
{
    const CEncryptedObject& object = ObjectOf(item);
    const QString label = ToQt(object.GetTipText(true));
    return IsReplacedVersion(object) ? label + '\n' + Text("BROWSER.REPLACED_VERSION") : label;
}

bool CBrowserViewBase::IsReplacedVersion(const CEncryptedObject& object) const
{
    return ShowsDeleted() && object.IsFile() && object.AsFile()->IsReplacedVersion();
}

QIcon CBrowserViewBase::IconOf(int item) const
{
    if (thumbnail_mode() != ThumbnailMode::Off && !IsFolder(item)) {
        if (const QIcon picture = thumbnails_.Get(*ObjectOf(item).AsFile(), PictureSize()); !picture.isNull())
            return picture;
    }
    return TypeOf(item).icon;
}

int CBrowserViewBase::Compare(int left, int right, ListColumn column) const
{
    const CEncryptedObject& first = ObjectOf(left);
    const CEncryptedObject& second = ObjectOf(right);
    int order = 0;
    switch (column) {
    case ListColumn::Name: break;
    case ListColumn::Size: order = Order(rows_[left].size, rows_[right].size); break;
    case ListColumn::Type:
        if (&TypeOf(left) != &TypeOf(right))
            order = TypeOf(left).name.compare(TypeOf(right).name, Qt::CaseInsensitive);
        break;
    // To the nanosecond, as stored: files stored within one second still sort by time. What has no date comes
    // before every date.
    case ListColumn::Date: order = Order(first.time(), second.time()); break;
    case ListColumn::Description: order = CompareCaseBlind(first.description(), second.description()); break;
    }
    return order != 0 ? order : CompareCaseBlind(first.name(), second.name());
}

void CBrowserViewBase::OnOpen(int item)
{
    SelectItems({item});
    MainFrame().commands().Execute(Command::View);
}

void CBrowserViewBase::OnContextMenu(const QPoint& screen_point)
{
    using enum Command;
    MenuItems items = EditingMenuItems();
    if (ItemCount() > 0)
        items.insert(items.end(), {Separator, Command::View, OpenWith});
    if (OnlySelected() && !ShowsDeleted())
        items.push_back(Comment);
    items.push_back(Separator);
    for (const Command command : FilterMenuItems())
        items.push_back(command);
    items.insert(items.end(), {Separator, NormalView, FilteredView, Separator, Command::CaptionBar,
                               ArrangeByMenu, ViewAsMenu});
    MainFrame().commands().ShowContextMenu(screen_point, items);
}

void CBrowserViewBase::OnSelectionChanged()
{
    MainFrame().UpdateStatusBar();
}

} // namespace velkarn::browser
