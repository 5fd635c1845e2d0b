#include "browser/ui/app/leftover_copies.h"

#include "base/system.h"
#include "browser/core/plaintext_folder.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace velkarn::browser {
namespace {

constexpr int kTextWidth = 420;

/// Not modal, so that neither the idle close nor the end of a command takes it away.
void ShowKeptFolder(QWidget* window, PlaintextRecord kept)
{
    const auto record = std::make_shared<PlaintextRecord>(std::move(kept));
    auto* dialog = Named(new QDialog(window), "keptCopiesDialog");
    dialog->setWindowTitle(Text("BROWSER.KEPT_COPIES_TITLE"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);

    auto* buttons = new QDialogButtonBox;
    QPushButton* open =
        Named(buttons->addButton(Text("BROWSER.OPEN_KEPT_FOLDER"), QDialogButtonBox::AcceptRole), "open");
    QPushButton* shred = Named(
        buttons->addButton(Text("BROWSER.SHRED_KEPT_FOLDER"), QDialogButtonBox::DestructiveRole), "shred");
    QPushButton* close = Named(buttons->addButton(QDialogButtonBox::Close), "close");
    close->setText(Text("COMMON.CLOSE"));
    open->setDefault(true);

    auto* grid = new QGridLayout(dialog);
    grid->setSpacing(12);
    grid->addWidget(IconLabel("dialog-warning"), 0, 0, Qt::AlignTop);
    grid->addWidget(WrappedLabel(Text("BROWSER.EDITED_COPIES_LEFT", record->folder()), "prompt"), 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);

    // The record stays until the folder is shredded, so the next start asks again.
    QObject::connect(open, &QPushButton::clicked, dialog, Guard([dialog, record] {
                         OpenDocumentOrThrow(record->folder(), record->folder() + u" : ");
                         dialog->close();
                     }));
    QObject::connect(shred, &QPushButton::clicked, dialog, Guard([dialog, record] {
                         if (!AskYesNo(Text("BROWSER.QUESTION_SHRED_KEPT", record->folder()),
                                       {.severity = Severity::Warning, .default_no = true}))
                             return;
                         ShredRecordedFolder(*record);
                         dialog->close();
                     }));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    FitToWrappedText(*dialog, kTextWidth);
    dialog->show();
}

} // namespace

void SettleLeftoverCopies(QWidget* window)
{
    std::vector<PlaintextRecord> kept;
    RunGuarded([&] { kept = ShredFoldersOfEndedRuns(); });
    for (PlaintextRecord& record : kept)
        ShowKeptFolder(window, std::move(record));
}

} // namespace velkarn::browser
