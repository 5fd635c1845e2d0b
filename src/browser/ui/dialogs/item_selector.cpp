#include "browser/ui/dialogs/item_selector.h"

#include "base/number_text.h"
#include "base/path.h"
#include "base/wildcards.h"
#include "base/xsettings.h"
#include "suite/options.h"
#include "ui/actions.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/guard.h"
#include "ui/list_cells.h"
#include "ui/places.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velkarn::browser {
namespace {

constexpr const char16_t* kSettingsFile = u"Item Selector";
constexpr int kTotalsIntervalMs = 300;

struct ColumnSetting {
    FileColumn column;
    const char16_t* name;
    int width;
};

constexpr ColumnSetting kColumnSettings[] = {
    {FileColumn::Name, u"Column Name Width", 160},
    {FileColumn::Size, u"Column Size Width", 75},
    {FileColumn::Type, u"Column Type Width", 100},
    {FileColumn::Date, u"Column Date Width", 135},
};

struct StyleButton {
    ListStyle style;
    const char* name;
    const char* icon;
    const char* tip_key;
};

constexpr StyleButton kStyleButtons[] = {
    {ListStyle::LargeIcons, "largeIcons", "view-list-icons", "ITEMSELECTOR.TOOLTIP_LARGE"},
    {ListStyle::SmallIcons, "smallIcons", "view-list-compact", "ITEMSELECTOR.TOOLTIP_SMALL"},
    {ListStyle::List, "list", "view-list-text", "ITEMSELECTOR.TOOLTIP_LIST"},
    {ListStyle::Details, "details", "view-list-details", "ITEMSELECTOR.TOOLTIP_REPORT"},
};

bool IsSelectable(const FileEntry& entry)
{
    return !entry.is_volume && entry.kind != platform::FileKind::Special;
}

/// Empty when cancelled.
std::vector<xstring> AskMasks(bool select)
{
    Dialog dialog("maskDialog",
                  Text(select ? "ITEMSELECTOR.TITLE_MASK_SELECT" : "ITEMSELECTOR.TITLE_MASK_DESELECT"));
    auto* edit = Named(new QLineEdit, "masks");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(PlainLabel(Text("ITEMSELECTOR.MASK_SELECT_PROMPT")));
    layout->addWidget(edit);
    layout->addStretch();
    layout->addWidget(DialogButtons(&dialog));
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    std::vector<xstring> masks = FromQt(edit->text()).split(u";");
    for (xstring& mask : masks)
        mask.trim();
    std::erase(masks, xstring());
    return masks;
}

} // namespace

CItemSelectorDialog::CItemSelectorDialog(const ItemSelectorRequest& request, const xstring& settings_name,
                                         bool remember_folder)
    : Dialog("itemSelector", ToQt(request.title)),
      settings_name_(settings_name.empty() ? xstring(u"Generic") : settings_name),
      remember_folder_(remember_folder), tree_(new FolderTree({.show_links = true})),
      list_(Named(new FileListView, "items")), folder_(new ElidedLabel({}, "folder")),
      selected_(PlainLabel({}, "selected")), totals_(PlainLabel({}, "totals")),
      check_box_(Named(new QCheckBox(ToQt(request.check_box_text)), "checkBox"))
{
    LoadSettings();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NewToolRow());
    auto* panes = new QSplitter;
    panes->addWidget(tree_);
    panes->addWidget(list_);
    panes->setChildrenCollapsible(false);
    panes->setStretchFactor(1, 1);
    panes->setSizes({220, 560});
    layout->addWidget(panes, 1);

    auto* statistics = new QHBoxLayout;
    layout->addLayout(statistics);
    statistics->addWidget(selected_, 1);
    statistics->addWidget(totals_);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    bottom->addWidget(check_box_);
    check_box_->setChecked(request.checked);
    check_box_->setHidden(request.check_box_text.empty());
    QDialogButtonBox* buttons = DialogButtons(this);
    bottom->addWidget(buttons, 1);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    resize(820, 540);

    tree_->OnFolderChanged([this](const xstring&) { ShowFolder(); });
    list_->OnSelectionChanged([this] { UpdateSelection(); });
    list_->OnActivated([this](const FileEntry& entry) {
        if (entry.opens_as_folder)
            tree_->SelectFolder(entry.path);
    });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CItemSelectorDialog::ShowTotals);
    timer->start(kTotalsIntervalMs);
    ShowFolder();
    list_->setFocus();
}

ItemSelection CItemSelectorDialog::selection() const
{
    return {list_->SelectedPaths(), check_box_->isChecked()};
}

void CItemSelectorDialog::done(int result)
{
    Dialog::done(result);
    RunGuarded([this] { SaveSettings(); });
}

QLayout* CItemSelectorDialog::NewToolRow()
{
    up_ = NewToolButton("up", "go-up", Text("ITEMSELECTOR.TOOLTIP_UP"), [this] { tree_->SelectParent(); });
    up_->setShortcut(Qt::ALT | Qt::Key_Up);
    QToolButton* hidden = NewToolButton("hidden", "view-hidden", Text("ITEMSELECTOR.TOOLTIP_HIDDEN"),
                                        [this] { ShowHidden(!show_hidden_); });
    hidden->setCheckable(true);
    hidden->setChecked(show_hidden_);

    auto* row = new QHBoxLayout;
    row->addWidget(up_);
    row->addWidget(folder_, 1);
    row->addWidget(NewToolButton("selectByMask", "list-add", Text("ITEMSELECTOR.TOOLTIP_PLUS"),
                                 [this] { SelectByMask(true); }));
    row->addWidget(NewToolButton("deselectByMask", "list-remove", Text("ITEMSELECTOR.TOOLTOP_MINUS"),
                                 [this] { SelectByMask(false); }));
    row->addWidget(NewStyleButtons());
    row->addWidget(hidden);
    return row;
}

QWidget* CItemSelectorDialog::NewStyleButtons()
{
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    for (const StyleButton& spec : kStyleButtons) {
        QToolButton* button = NewToolButton(spec.name, spec.icon, Text(spec.tip_key),
                                            [this, style = spec.style] { list_->SetListStyle(style); });
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setChecked(spec.style == list_->list_style());
        row->addWidget(button);
    }
    return group;
}

void CItemSelectorDialog::LoadSettings()
{
    const auto setting = [&](const xstring& name) { return Setting{kSettingsFile, settings_name_, name}; };
    for (const ColumnSetting& column : kColumnSettings)
        list_->SetColumnWidth(
            column.column,
            GetIntegerSetting(setting(column.name), FirstColumnWidth(column.width, fontMetrics())));
    list_->SetListStyle(static_cast<ListStyle>(
        std::clamp(GetIntegerSetting(setting(u"List Style"), 0), 0, static_cast<int>(ListStyle::List))));
    list_->SortBy(static_cast<FileColumn>(
                      std::clamp(GetIntegerSetting(setting(u"Sort Column"), 0), 0, kFileColumnCount - 1)),
                  GetBooleanSetting(setting(u"Sort Direction"), true));
    if (remember_folder_)
        tree_->SelectFolder(xstring::from_native(AsChars(GetBinarySetting(setting(u"Last Path")))));
}

void CItemSelectorDialog::SaveSettings() const
{
    xsettings settings(kSettingsFile);
    settings.create(settings_name_);
    if (remember_folder_)
        settings.set_binary_value(u"Last Path", xdatablock(AsBytes(tree_->CurrentFolder().native())));
    else
        settings.delete_value(u"Last Path");
    settings.set_integer_value(u"List Style", static_cast<int>(list_->list_style()));
    settings.set_integer_value(u"Sort Column", static_cast<int>(list_->model().sort_column()));
    settings.set_boolean_value(u"Sort Direction", list_->model().ascending());
    for (const ColumnSetting& column : kColumnSettings)
        settings.set_integer_value(column.name, list_->ColumnWidth(column.column));
}

void CItemSelectorDialog::ShowFolder()
{
    const xstring folder = tree_->CurrentFolder();
    folder_->setText(folder.empty() ? DesktopPlace().name : ToQt(folder));
    up_->setEnabled(!folder.empty());
    list_->ShowEntries(ListFileEntries(folder, show_hidden_));
}

void CItemSelectorDialog::ShowHidden(bool show)
{
    show_hidden_ = show;
    tree_->SetShowHidden(show);
    ShowFolder();
}

void CItemSelectorDialog::SelectByMask(bool select)
{
    const std::vector<xstring> masks = AskMasks(select);
    list_->SelectWhere([&](const FileEntry& entry, bool selected) {
        const xstring name = GetFileName(entry.path);
        const bool matches =
            std::ranges::any_of(masks, [&](const xstring& mask) { return MatchFileMask(name, mask); });
        return matches ? select : selected;
    });
    list_->setFocus();
}

void CItemSelectorDialog::UpdateSelection()
{
    const std::vector<const FileEntry*> entries = list_->SelectedEntries();
    if (!std::ranges::all_of(entries, [](const FileEntry* entry) { return IsSelectable(*entry); }))
        return list_->SelectWhere(
            [](const FileEntry& entry, bool selected) { return selected && IsSelectable(entry); });

    const auto folders = std::ranges::count(entries, platform::FileKind::Folder, &FileEntry::kind);
    selected_->setText(Text("ITEMSELECTOR.STATISTICS_SELECTED", std::ssize(entries) - folders, folders));
    ok_->setEnabled(!entries.empty());
    scanner_.SetSelection(list_->SelectedPaths());
    ShowTotals();
}

void CItemSelectorDialog::ShowTotals()
{
    const ItemCounts totals = scanner_.Totals();
    totals_->setText(
        Text("ITEMSELECTOR.STATISTIC_TOTAL", SizeToText(totals.size), totals.files, totals.folders));
}

} // namespace velkarn::browser
