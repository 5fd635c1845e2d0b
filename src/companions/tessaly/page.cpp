#include "companions/tessaly/page.h"

#include "base/file_system.h"
#include "companions/tessaly/forced.h"
#include "suite/velkarn_error.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSpinBox>
#include <QToolButton>

namespace velkarn::tessaly {

void FillList(QComboBox* list, const std::vector<Choice>& choices, int value, const QString& other)
{
    list->clear();
    list->setPlaceholderText(other);
    for (const Choice& choice : choices)
        list->addItem(choice.text, choice.value);
    list->setCurrentIndex(list->findData(value));
}

void EnableWith(QCheckBox* box, QWidget* editor)
{
    if (!editor->isEnabled())
        return;
    editor->setEnabled(box->isChecked());
    QObject::connect(box, &QCheckBox::toggled, editor, &QWidget::setEnabled);
}

Page::Page() : form_(new QFormLayout(this))
{
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

void Page::AddHeading(const char* key)
{
    QLabel* heading = BoldFont(PlainLabel(Text(key)));
    if (form_->rowCount() > 0)
        heading->setContentsMargins(0, fontMetrics().height() / 2, 0, 0);
    AddWidget(heading);
}

void Page::AddNote(const char* key)
{
    QLabel* note = WrappedLabel(Text(key));
    note->setForegroundRole(QPalette::PlaceholderText);
    AddWidget(note);
}

void Page::AddWidget(QWidget* widget)
{
    form_->addRow(widget);
}

void Page::AddRow(const QString& label, QWidget* editor, bool forced)
{
    if (label.isEmpty())
        form_->addRow(editor);
    else
        form_->addRow(label, editor);
    if (!forced)
        return;
    editor->setEnabled(false);
    editor->setToolTip(Text("TESSALY.FORCED"));
    if (QWidget* caption = form_->labelForField(editor))
        caption->setEnabled(false);
}

QCheckBox* Page::AddCheck(const char* name, const char* key, BooleanOption option)
{
    auto* box = Named(new QCheckBox(Text(key), this), name);
    box->setChecked(GetBooleanOption(option));
    AddRow({}, box, IsForced(option));
    OnSave({box}, [box, option] { SetBooleanOption(option, box->isChecked()); });
    return box;
}

QSpinBox* Page::AddNumber(const char* name, const char* key, IntegerOption option, int least, int most)
{
    auto* number = Named(new QSpinBox(this), name);
    number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    number->setRange(least, most);
    number->setValue(GetIntegerOption(option));
    AddRow(Text(key), number, IsForced(option));
    OnSave({number}, [number, option] { SetIntegerOption(option, number->value()); });
    return number;
}

void Page::JoinRows(QCheckBox* box, QSpinBox* number)
{
    QWidget* caption = form_->labelForField(number);
    for (QWidget* field : std::initializer_list<QWidget*>{box, number}) {
        const QFormLayout::TakeRowResult taken = form_->takeRow(field);
        delete taken.labelItem;
        delete taken.fieldItem;
    }
    auto* field = new QHBoxLayout;
    field->addWidget(caption);
    field->addWidget(number);
    field->addStretch();
    form_->addRow(box, field);
    EnableWith(box, caption);
    EnableWith(box, number);
}

QComboBox* Page::AddList(const char* name, const char* key, IntegerOption option,
                         const std::vector<Choice>& choices, const QString& other)
{
    auto* list = Named(new QComboBox(this), name);
    FillList(list, choices, GetIntegerOption(option), other);
    AddRow(Text(key), list, IsForced(option));
    OnSave({list}, [list, option] { SetIntegerOption(option, list->currentData().toInt()); });
    return list;
}

QLineEdit* Page::AddText(const QString& name, const QString& label, const xstring& text, bool forced)
{
    auto* edit = new QLineEdit(ToQt(text), this);
    edit->setObjectName(name);
    // A long value shows its beginning.
    edit->setCursorPosition(0);
    AddRow(label, edit, forced);
    return edit;
}

QLineEdit* Page::AddPath(const char* name, const QString& label, const xstring& path, bool forced,
                         std::function<std::optional<xstring>(const xstring&)> browse)
{
    auto* row = new QWidget(this);
    auto* edit = Named(new QLineEdit(ToQt(path)), name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->addWidget(edit);
    layout->addWidget(
        NewToolButton(QByteArray(name) + "Browse", "document-open", Text("UI.BROWSE"), [edit, browse] {
            if (const auto chosen = browse(FromQt(edit->text())))
                edit->setText(ToQt(*chosen));
        }));
    row->setFocusProxy(edit);
    AddRow(label, row, forced);

    // A relative path would mean another place to every program that is started from another folder.
    OnSave({edit}, {}, [edit] {
        if (!edit->text().isEmpty() && !edit->text().startsWith('/'))
            throw velkarn_error("TESSALY.ERR_RELATIVE_PATH", FromQt(edit->text()));
    });
    return edit;
}

QLineEdit* Page::AddFile(const char* name, const QString& label, const xstring& path, bool forced,
                         const FileChoice& choice)
{
    return AddPath(name, label, path, forced, [choice](const xstring& current) {
        FileChoice from_current = choice;
        from_current.start = current;
        return ChooseFileToOpen(from_current);
    });
}

void Page::AddFolder(const char* name, const char* key, StringOption option, const char* default_key)
{
    QLineEdit* edit =
        AddPath(name, Text(key), GetStringOption(option, OptionLayer::User), false,
                [](const xstring& current) { return ChooseFolder(Text("TESSALY.CHOOSE_FOLDER"), current); });
    edit->setPlaceholderText(Text(default_key));
    OnSave(
        {edit}, [edit, option] { SetStringOption(option, FromQt(edit->text())); },
        [edit] {
            const xstring folder = FromQt(edit->text());
            if (!folder.empty() && PathExists(folder) && !DirExists(folder))
                throw velkarn_error("TESSALY.ERR_NOT_FOLDER", folder);
        });
}

QVariantList Page::Entry::Shown() const
{
    QVariantList values;
    for (const QWidget* editor : editors)
        values << editor->metaObject()->userProperty().read(editor);
    return values;
}

void Page::OnSave(const std::vector<QWidget*>& editors, std::function<void()> save,
                  std::function<void()> check)
{
    Entry& entry = entries_.emplace_back(Entry{editors, {}, std::move(save), std::move(check)});
    entry.stored = entry.Shown();
}

void Page::Check() const
{
    for (const Entry& entry : entries_) {
        try {
            if (entry.check && entry.Shown() != entry.stored)
                entry.check();
        } catch (...) {
            entry.editors.front()->setFocus();
            throw;
        }
    }
}

void Page::Save()
{
    for (Entry& entry : entries_) {
        if (entry.save && entry.Shown() != entry.stored)
            entry.save();
        entry.stored = entry.Shown();
    }
}

} // namespace velkarn::tessaly
