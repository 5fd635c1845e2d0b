#include "recovery/wizard.h"

#include "recovery/question_pages.h"
#include "recovery/scan_pages.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QTimer>

namespace velkarn::recovery {

CRecoveryWizard::CRecoveryWizard()
{
    setObjectName("recoveryWizard");
    setWindowTitle(Text("RECOVERY.TITLE"));
    setWizardStyle(ModernStyle);
    setTitleFormat(Qt::PlainText);
    setSubTitleFormat(Qt::PlainText);
    setPixmap(LogoPixmap, Icon("velkarn-salvane").pixmap(48));
    setOptions(HaveHelpButton | NoBackButtonOnStartPage | NoBackButtonOnLastPage | NoCancelButtonOnLastPage);

    const struct {
        WizardButton which;
        const char* name;
        const char* text;
    } buttons[] = {
        {BackButton, "back", "RECOVERY.BACK"},     {NextButton, "next", "RECOVERY.NEXT"},
        {CommitButton, "scan", "RECOVERY.SCAN"},   {FinishButton, "finish", "RECOVERY.FINISH"},
        {CancelButton, "cancel", "COMMON.CANCEL"}, {HelpButton, "help", "COMMON.HELP"},
    };
    for (const auto& [which, name, text] : buttons) {
        setButtonText(which, Text(text));
        button(which)->setObjectName(name);
    }

    setPage(kStartPage, new CStartPage(state_));
    setPage(kComponentsPage, new CComponentsPage(state_));
    setPage(kTargetDirPage, new CTargetDirPage(state_));
    setPage(kReadyToScanPage, new CReadyToScanPage(state_));
    setPage(kScanningPage, new CScanningPage(state_));
    setPage(kDonePage, new CDonePage(state_));

    button(BackButton)->disconnect(this);
    connect(button(BackButton), &QAbstractButton::clicked, this, &CRecoveryWizard::GoBack);
    connect(this, &QWizard::helpRequested, this, Guard([] { ShowHelp("Salvane.htm"); }));
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &QWizard::helpRequested);
    resize(QSize(80 * fontMetrics().averageCharWidth(), 34 * fontMetrics().height()).expandedTo({640, 530}));
}

bool CRecoveryWizard::validateCurrentPage()
{
    return CloseOnError([this] { return QWizard::validateCurrentPage(); });
}

void CRecoveryWizard::initializePage(int id)
{
    CloseOnError([&] {
        QWizard::initializePage(id);
        return true;
    });
}

void CRecoveryWizard::done(int result)
{
    if (state_.scanner)
        state_.scanner->stop();
    QWizard::done(result);
}

// Choosing the file again is what decides whether the parameters have to be shown.
void CRecoveryWizard::GoBack()
{
    back();
    if (currentId() == kComponentsPage)
        back();
}

bool CRecoveryWizard::CloseOnError(const std::function<bool()>& handler)
{
    try {
        return handler();
    } catch (const std::exception& error) {
        failed_ = true;
        ShowError(ToQt(dori::ErrorText(error)));
        QTimer::singleShot(0, this, &QDialog::reject);
        return false;
    }
}

} // namespace velkarn::recovery
