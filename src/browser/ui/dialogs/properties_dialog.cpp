#include "browser/ui/dialogs/properties_dialog.h"

#include "browser/core/browser_doc.h"
#include "browser/ui/dialogs/properties_pages.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velkarn::browser {
namespace {

xstring TidyText(const QPlainTextEdit& edit)
{
    return FromQt(edit.toPlainText()).trim_and_collapse();
}

} // namespace

CProperties::CProperties(CBrowserDoc& document, PropertiesPage first_page)
    : Dialog("propertiesDialog", Text("BROWSER.PROPERTIES_TITLE")), document_(document)
{
    auto* tabs = Named(new QTabWidget, "pages");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    tabs->addTab(NewGeneralPage(document), Text("BROWSER.PROPERTIES_GENERAL"));
    tabs->addTab(NewEncryptionPage(document), Text("BROWSER.PROPERTIES_ENCRYPTION"));
    if (document.Supports(storage_attribute::kComment) ||
        document.Supports(storage_attribute::kStorageDescription)) {
        const int index = tabs->addTab(NewDescriptionsPage(), Text("BROWSER.PROPERTIES_DESCRIPTIONS"));
        if (first_page == PropertiesPage::Descriptions)
            tabs->setCurrentIndex(index);
    }
    if (document.Supports(storage_attribute::kStatistics))
        tabs->addTab(NewStatisticsPage(document), Text("BROWSER.PROPERTIES_STATISTICS"));

    QDialogButtonBox* buttons =
        DialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    layout->addWidget(buttons);
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    connect(apply_, &QPushButton::clicked, this, Guard([this] { Apply(); }));
    resize(sizeHint().expandedTo({460, 0}));
}

void CProperties::accept()
{
    Apply();
    Dialog::accept();
}

QWidget* CProperties::NewDescriptionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const auto add_edit = [&](const char* name, const char* label_key, const xstring& text) {
        auto* edit = Named(new QPlainTextEdit(ToQt(text)), name);
        edit->setTabChangesFocus(true);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        edit->setEnabled(!document_.IsReadOnly());
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this] { apply_->setEnabled(DescriptionsChanged()); });
        QLabel* label = WrappedLabel(Text(label_key));
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit, 1);
        return edit;
    };
    comment_ = add_edit("comment", "BROWSER.PROPERTIES_DESCRIPTIONS_UNENCRYPTED", document_.info().comment);
    description_ =
        add_edit("description", "BROWSER.PROPERTIES_DESCRIPTIONS_ENCRYPTED", document_.info().description);
    return page;
}

bool CProperties::DescriptionsChanged() const
{
    return TidyText(*comment_) != document_.info().comment ||
           TidyText(*description_) != document_.info().description;
}

void CProperties::Apply()
{
    if (!apply_->isEnabled())
        return;
    document_.SetDescriptions(TidyText(*comment_), TidyText(*description_));
    apply_->setEnabled(DescriptionsChanged());
}

} // namespace velkarn::browser
