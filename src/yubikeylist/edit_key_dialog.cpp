#include "yubikeylist/edit_key_dialog.h"

#include "ui/text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace velkarn::tokmere {
namespace {

constexpr int kFieldWidth = 340;

QLineEdit* FixedField(const char* name, const QString& text)
{
    auto* field = Named(new QLineEdit(text), name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    return field;
}

} // namespace

QString AccessText(bool read_only)
{
    return read_only ? Text("KM.ACCESS_RO") : Text("KM.ACCESS_FULL");
}

CEditKey::CEditKey(const yubikey::RecordInfo& record)
    : Dialog("editKeyDialog", Text("KM.EDIT_KEY_DIALOG_TITLE")),
      name_(Named(new QLineEdit(ToQt(record.name)), "name")), access_(Named(new QComboBox, "access"))
{
    name_->setMinimumWidth(kFieldWidth);
    name_->selectAll();
    access_->addItems({AccessText(false), AccessText(true)});
    access_->setCurrentIndex(record.read_only ? 1 : 0);

    auto* form = new QFormLayout;
    form->addRow(Text("KM.EDIT_KEY_DIALOG_PROMPT_SERIAL"),
                 FixedField("serial", record.serial ? ' ' + QString::number(record.serial) : QString()));
    form->addRow(Text("KM.EDIT_KEY_DIALOG_PROMPT_SOURCE"), FixedField("source", ToQt(record.source)));
    form->addRow(Text("KM.EDIT_KEY_DIALOG_PROMPT_NAME"), name_);
    form->addRow(Text("KM.EDIT_KEY_DIALOG_PROMPT_ACCESS"), access_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(DialogButtons(this));
    name_->setFocus();
}

xstring CEditKey::name() const
{
    return FromQt(name_->text());
}

bool CEditKey::read_only() const
{
    return access_->currentIndex() == 1;
}

} // namespace velkarn::tokmere
