#include "dataset/editor/filter_list_view.h"

#include "dataset/editor/dialog_parts.h"
#include "dataset/editor/file_mask_dialog.h"
#include "ui/file_types.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace velkarn::dastrel {
namespace {

constexpr int kMaskColumnWidth = 150;

} // namespace

CFilterListView::CFilterListView(const char* name, CDastrelDoc& document, dslib::MaskSet& masks)
    : document_(document), masks_(masks), list_(Named(new QTreeWidget(this), "masks"))
{
    setObjectName(name);
    list_->setHeaderLabels({Text("COMMON.COL_MASK"), Text("COMMON.COL_TYPE")});
    list_->setColumnWidth(0, kMaskColumnWidth);
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);

    auto* buttons = new QVBoxLayout;
    const auto add_button = [&](const char* button_name, const char* key, const char* icon,
                                std::function<void()> command) {
        auto* button = Named(new QPushButton(Icon(icon), Text(key), this), button_name);
        connect(button, &QPushButton::clicked, this, Guard(std::move(command)));
        buttons->addWidget(button);
        return button;
    };
    add_button("add", "COMMON.ADD", "list-add", [this] { OnAdd(); });
    for (QPushButton* button : {add_button("remove", "COMMON.REMOVE", "list-remove", [this] { OnRemove(); }),
                                add_button("edit", "COMMON.EDIT", "document-edit", [this] { OnEdit(); })}) {
        button->setEnabled(false);
        connect(list_, &QTreeWidget::itemSelectionChanged, button,
                [list = list_, button] { button->setEnabled(!list->selectedItems().isEmpty()); });
    }
    add_button("help", "COMMON.HELP", "help-contents", [] { ShowHelp(kMasksHelpPage); });
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    Fill();
}

void CFilterListView::Fill(const xstring& selected)
{
    list_->clearSelection();
    list_->clear();
    for (const xstring_nocase& mask : masks_) {
        const FileType& type = FileTypeOf(ToQt(mask));
        auto* item = new QTreeWidgetItem(list_, {ToQt(mask), type.name});
        item->setIcon(0, type.icon);
        if (mask == selected)
            list_->setCurrentItem(item);
    }
}

void CFilterListView::Changed(const xstring& selected)
{
    Fill(selected);
    document_.SetModifiedFlag();
}

xstring CFilterListView::SelectedMask() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? xstring() : FromQt(selected.front()->text(0));
}

void CFilterListView::OnAdd()
{
    if (const auto typed = AskFileMask()) {
        if (const auto [mask, is_new] = masks_.insert(dslib::NormalizeMask(*typed)); is_new)
            Changed(*mask);
    }
}

void CFilterListView::OnRemove()
{
    masks_.erase(SelectedMask());
    Changed();
}

void CFilterListView::OnEdit()
{
    const xstring_nocase before = SelectedMask();
    const auto typed = AskFileMask(before);
    if (!typed)
        return;
    const xstring after = dslib::NormalizeMask(*typed);
    if (before == after)
        return;
    masks_.erase(before);
    masks_.insert(after);
    Changed(after);
}

} // namespace velkarn::dastrel
