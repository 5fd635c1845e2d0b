#include "passwords/item_editor.h"

#include "passwords/key_list.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace velkarn::passwords {
namespace {

constexpr int kNameColumns = 44;
constexpr std::size_t kFewestElements = 2;

struct FlagBox {
    ItemFlags flag;
    const char* name;
    const char* text_key;
    const char* tool_tip_key;
};

constexpr FlagBox kFlagBoxes[] = {
    {ITEM_CAN_CREATE, "canCreate", "CELLARIN.EDIT_CAN_CREATE", "CELLARIN.EDIT_TOOLTIP_CAN_CREATE"},
    {ITEM_CAN_MODIFY, "canModify", "CELLARIN.EDIT_CAN_MODIFY", "CELLARIN.EDIT_TOOLTIP_CAN_MODIFY"},
    {ITEM_CAN_DECRYPT, "canDecrypt", "CELLARIN.EDIT_CAN_DECRYPT", "CELLARIN.EDIT_TOOLTIP_CAN_DECRYPT"},
    {ITEM_MASTER, "master", "CELLARIN.EDIT_MASTER", "CELLARIN.EDIT_TOOLTIP_MASTER"},
    {ITEM_INSECURE, "insecure", "CELLARIN.EDIT_INSECURE", "CELLARIN.EDIT_TOOLTIP_INSECURE"}};

template <class Widget>
Widget* WithTip(Widget* widget, const char* key)
{
    widget->setToolTip(PlainToolTip(Text(key)));
    return widget;
}

class ItemEditor : public Dialog {
public:
    ItemEditor(const KeyDatabase& database, const EditedItem& item)
        : Dialog("itemEditor", Text(LookOf(item.folder).editor_title_key)), database_(database), item_(item)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(TextRows());
        if (ElementFolders(item.folder).empty())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        else
            layout->addLayout(CandidateLists(), 1);
        if (item.folder != FOLDER_GROUPS)
            layout->addLayout(FlagBoxes());
        QDialogButtonBox* buttons = DialogButtons(this);
        layout->addWidget(buttons);

        const auto enable_ok = [this, ok = buttons->button(QDialogButtonBox::Ok)] {
            ok->setEnabled(!Name().empty());
        };
        connect(name_, &QLineEdit::textChanged, this, enable_ok);
        enable_ok();
        name_->setFocus();
    }

    ItemProperties Properties() const
    {
        ItemProperties properties{Name(), 0};
        for (const auto& [flag, box] : boxes_)
            properties.flags |= box->isChecked() ? flag : 0;
        for (const CKeyList* list : lists_)
            for (const KEY_ELEMENT& id : list->Selection())
                properties.elements.push_back(id);
        return properties;
    }

    void accept() override
    {
        if (!lists_.empty() && Properties().elements.size() < kFewestElements)
            ShowError(Text("CELLARIN.ERR_INCOMPLETE_COMPLEX_KEY"));
        else if (IsNameTaken(database_, item_.folder, Name(), item_.id))
            ShowError(Text("ERR.DUPLICATE_NAME"));
        else
            Dialog::accept();
    }

private:
    xstring Name() const { return FromQt(name_->text()).trim_and_collapse(); }

    QLayout* TextRows()
    {
        auto* rows = new QFormLayout;
        if (item_.folder == FOLDER_PASSWORDS) {
            const QString text = item_.id ? Text("CELLARIN.EDIT_PASSWORD_NOT_SHOWN") : ToQt(item_.strength);
            rows->addRow(Text("CELLARIN.EDIT_TEXT_PASSWORD"),
                         WithTip(PlainLabel(text, "strength"), "CELLARIN.EDIT_TOOLTIP_PASSWORD_HINT"));
        }
        name_ = WithTip(Named(new QLineEdit(ToQt(item_.properties.name)), "name"),
                        "CELLARIN.EDIT_TOOLTIP_HANDLE");
        name_->setMinimumWidth(kNameColumns * fontMetrics().averageCharWidth());
        rows->addRow(Text("CELLARIN.EDIT_TEXT_HANDLE"), name_);
        return rows;
    }

    QLayout* CandidateLists()
    {
        const bool is_group = item_.folder == FOLDER_GROUPS;
        auto* grid = new QGridLayout;
        for (const FolderType folder : ElementFolders(item_.folder)) {
            auto* list = WithTip(new CKeyList(folder, is_group), "CELLARIN.EDIT_TOOLTIP_COMPONENT_LIST");
            list->setHeaderHidden(!is_group);
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            // The choice spans all lists, so each shows its part of it whichever has the focus.
            QPalette colors = list->palette();
            for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
                colors.setBrush(QPalette::Inactive, role, colors.brush(QPalette::Active, role));
            list->setPalette(colors);
            list->FillList(database_, ListCandidates(database_, folder, item_.id), item_.properties.elements);

            const int column = static_cast<int>(lists_.size());
            grid->addWidget(PlainLabel(Text(LookOf(folder).title_key)), 0, column);
            grid->addWidget(list, 1, column);
            lists_.push_back(list);
        }
        return grid;
    }

    QLayout* FlagBoxes()
    {
        auto* column = new QVBoxLayout;
        for (const FlagBox& spec : kFlagBoxes) {
            auto* box =
                WithTip(Named(new QCheckBox(Text(spec.text_key), this), spec.name), spec.tool_tip_key);
            box->setChecked(item_.properties.flags & spec.flag);
            connect(box, &QCheckBox::clicked, this, [this] { ApplyBoxRules(); });
            column->addWidget(box);
            boxes_[spec.flag] = box;
        }
        boxes_[ITEM_INSECURE]->setVisible(item_.folder == FOLDER_PASSWORDS);
        ApplyBoxRules();
        return column;
    }

    /// A master may only decrypt and is never insecure. Only a new password can be made insecure, or an
    /// unattended desktop would give away the stored ones.
    void ApplyBoxRules()
    {
        const bool insecure = boxes_[ITEM_INSECURE]->isChecked();
        const bool master = boxes_[ITEM_MASTER]->isChecked() && !insecure;
        boxes_[ITEM_MASTER]->setChecked(master);
        boxes_[ITEM_MASTER]->setEnabled(!insecure);
        boxes_[ITEM_INSECURE]->setEnabled(!master && !item_.id);
        for (const ItemFlags right : {ITEM_CAN_CREATE, ITEM_CAN_MODIFY, ITEM_CAN_DECRYPT}) {
            boxes_[right]->setEnabled(!master);
            if (master)
                boxes_[right]->setChecked(right == ITEM_CAN_DECRYPT);
        }
    }

    const KeyDatabase& database_;
    const EditedItem& item_;
    QLineEdit* name_ = nullptr;
    std::vector<CKeyList*> lists_;
    std::map<ItemFlags, QCheckBox*> boxes_;
};

} // namespace

std::optional<ItemProperties> RunItemEditor(const KeyDatabase& database, const EditedItem& item)
{
    ItemEditor editor(database, item);
    return editor.exec() == QDialog::Accepted ? std::optional(editor.Properties()) : std::nullopt;
}

} // namespace velkarn::passwords
