#include "companions/tessaly/settings_dialog.h"

#include "companions/tessaly/page.h"
#include "companions/tessaly/pages.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace velkarn::tessaly {
namespace {

constexpr QSize kIconSize(24, 24);
constexpr QMargins kItemMargins(8, 5, 8, 5);
constexpr int kWidthInCharacters = 110;

struct PageKind {
    const char* title_key;
    const char* icon;
    void (*fill)(Page&);
};

constexpr PageKind kPages[] = {
    {"TESSALY.PAGE_ALGORITHMS", "encrypt", AddAlgorithmOptions},
    {"TESSALY.PAGE_FILES", "container", AddFileOptions},
    {"TESSALY.PAGE_FOLDERS", "folder", AddFolderOptions},
    {"TESSALY.PAGE_KEYS", "key", AddKeyOptions},
    {"TESSALY.PAGE_SHREDDING", "shred", AddShreddingOptions},
    {"TESSALY.PAGE_UPLOADS", "upload", AddUploadOptions},
    {"TESSALY.PAGE_PROGRAMS", "configure", AddProgramOptions},
};

} // namespace

SettingsDialog::SettingsDialog()
    : Dialog("settingsDialog", Text("TESSALY.TITLE")), list_(Named(new QListWidget(this), "pages"))
{
    auto* stack = new QStackedWidget(this);
    list_->setIconSize(kIconSize);
    for (const PageKind& kind : kPages) {
        Page* page = pages_.emplace_back(new Page);
        stack->addWidget(page);
        kind.fill(*page);
        auto* item = new QListWidgetItem(Icon(kind.icon), Text(kind.title_key), list_);
        item->setSizeHint(list_->sizeHintForIndex(list_->indexFromItem(item)).grownBy(kItemMargins));
    }
    list_->setFixedWidth(list_->sizeHintForColumn(0) + kItemMargins.right());
    list_->setCurrentRow(0);
    connect(list_, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);

    QDialogButtonBox* buttons =
        DialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::helpRequested, this, Guard([] { ShowHelp(u"Tessaly.htm"); }));

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0);
    layout->addWidget(stack, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    FitToWrappedText(*this, kWidthInCharacters * fontMetrics().averageCharWidth());
}

void SettingsDialog::accept()
{
    for (int row = 0; row < list_->count(); ++row) {
        try {
            pages_[row]->Check();
        } catch (...) {
            list_->setCurrentRow(row);
            throw;
        }
    }
    for (Page* page : pages_)
        page->Save();
    Dialog::accept();
}

} // namespace velkarn::tessaly
