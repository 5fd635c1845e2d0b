#include "uploaders/windows/upload_dialogs.h"

#include "base/error.h"
#include "base/system.h"
#include "base/thread.h"
#include "ui/dialogs.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace velkarn::uploader {
namespace {

constexpr int kUploadDialogColumns = 70;

/// Stays open for as long as its work runs. Abort, Esc and the close box all stop the work; Enter does
/// nothing.
class WorkDialog : public Dialog {
public:
    WorkDialog(const char* name, const QString& title, const AbortSignal& abort)
        : Dialog(name, title), abort_(abort)
    {}

    QPushButton* NewAbortButton()
    {
        auto* button = Named(new QPushButton("Abort"), "abort");
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
        return button;
    }

    /// Returns when the work has ended, and throws what it threw.
    void Run(const UploadView::Work& work)
    {
        function_thread worker([&](dori::thread&) {
            const auto close = qScopeGuard([this] { PostToGui(this, [this] { accept(); }); });
            work();
        });
        PostToGui(this, [this] { ForceForegroundWindow(this); });
        worker.start();
        if (exec() != Accepted)
            abort_.raise();
        worker.wait();
        worker.rethrow_error();
    }

private:
    const AbortSignal& abort_;
};

} // namespace

void UploadDialogs::Authorize(const xstring& service, const Work& work, const AbortSignal& abort)
{
    WorkDialog dialog("authorizeDialog", "Authorizing...", abort);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(
        PlainLabel(ToQt(Format(u"Connecting to %s Authorization server...", service)), "status"));
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    layout->addWidget(busy);
    layout->addWidget(dialog.NewAbortButton(), 0, Qt::AlignRight);
    dialog.Run(work);
}

void UploadDialogs::Upload(const xstring& service, const xstring& name, bool& keep_signed_in,
                           const Work& work, const AbortSignal& abort)
{
    WorkDialog dialog("uploadDialog", ToQt(Format(u"%s for %s", kUploaderName, service)), abort);
    auto* file_name = Named(new QLineEdit(ToQt(name)), "fileName");
    file_name->setReadOnly(true);
    file_name->setFocusPolicy(Qt::ClickFocus);
    file_name->setMinimumWidth(kUploadDialogColumns * dialog.fontMetrics().averageCharWidth());
    bar_ = Named(new QProgressBar, "progress");
    bar_->setValue(0);
    auto* keep = Named(new QCheckBox("Keep signed in"), "keepSignedIn");
    keep->setChecked(keep_signed_in);
    QObject::connect(keep, &QCheckBox::toggled,
                     [&keep_signed_in](bool checked) { keep_signed_in = checked; });

    auto* last_row = new QHBoxLayout;
    last_row->addWidget(keep, 1);
    last_row->addWidget(dialog.NewAbortButton());
    auto* layout = new QFormLayout(&dialog);
    layout->addRow("Backup:", file_name);
    layout->addRow(bar_);
    layout->addRow(last_row);
    dialog.Run(work);
}

void UploadDialogs::OpenSignInPage(const xstring& url)
{
    if (!OpenUrl(url))
        throw app_error(
            u"The web browser could not be started to sign in. Check that xdg-open is installed.");
}

void UploadDialogs::ShowProgress(int percent)
{
    PostToGui(bar_, [bar = bar_, percent] { bar->setValue(percent); });
}

} // namespace velkarn::uploader
