#include "recovery/scan_pages.h"

#include "base/error.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QFormLayout>
#include <QLocale>
#include <QProgressBar>

namespace velkarn::recovery {
namespace {

constexpr int kProgressRange = 500;
constexpr int kPollMilliseconds = 200;

/// Lays out a page as a paragraph, perhaps a progress bar, and the rows that the caller adds.
QFormLayout& LayOut(QWizardPage& page, QLabel* paragraph, QProgressBar* bar = nullptr)
{
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(paragraph);
    layout->addSpacing(page.fontMetrics().height());
    if (bar) {
        layout->addWidget(bar);
        layout->addSpacing(page.fontMetrics().height() / 2);
    }
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);
    return *form;
}

} // namespace

CReadyToScanPage::CReadyToScanPage(const WizardState& state)
    : state_(state), file_(new ElidedLabel({}, "chosenFile")), folder_(new ElidedLabel({}, "chosenFolder"))
{
    setObjectName("readyPage");
    setTitle(Text("RECOVERY.READY_TITLE"));
    setSubTitle(Text("RECOVERY.READY_SUBTITLE"));
    setCommitPage(true);
    QFormLayout& form = LayOut(*this, WrappedLabel(Text("RECOVERY.READY_TO_SCAN_TEXT")));
    form.addRow(Text("RECOVERY.FILE_LABEL"), file_);
    form.addRow(Text("RECOVERY.FOLDER_LABEL"), folder_);
}

void CReadyToScanPage::initializePage()
{
    file_->setText(ToQt(state_.damaged_file));
    folder_->setText(ToQt(state_.target_folder));
}

Counters::Counters(QFormLayout& form)
    : found_(PlainLabel("0", "found")), recovered_(PlainLabel("0", "recovered"))
{
    form.addRow(Text("RECOVERY.FILES_FOUND_TEXT"), found_);
    form.addRow(Text("RECOVERY.FILES_RECOVERED_TEXT"), recovered_);
}

void Counters::Show(const ScanProgress& progress)
{
    found_->setText(QLocale().toString(progress.found));
    recovered_->setText(QLocale().toString(progress.recovered));
}

CScanningPage::CScanningPage(WizardState& state) : state_(state), bar_(Named(new QProgressBar, "progress"))
{
    setObjectName("scanningPage");
    setTitle(Text("RECOVERY.SCANNING_TITLE"));
    setSubTitle(Text("RECOVERY.SCANNING_SUBTITLE"));
    bar_->setRange(0, kProgressRange);
    bar_->setValue(0);
    counters_.emplace(LayOut(*this, WrappedLabel(Text("RECOVERY.SCANNING_TEXT")), bar_));
    connect(&timer_, &QTimer::timeout, this, &CScanningPage::OnTimer);
}

void CScanningPage::initializePage()
{
    state_.scanner.emplace(ScanJob{state_.damaged_file, state_.target_folder, state_.parameters.algorithms,
                                   std::move(state_.key)});
    state_.scanner->start();
    timer_.start(kPollMilliseconds);
}

void CScanningPage::OnTimer()
{
    const CScanner& scanner = *state_.scanner;
    const bool ended = !scanner.running();
    const ScanProgress progress = scanner.progress();
    // What is not read again, such as a damaged stretch, is only known to be skipped at the end.
    bar_->setValue(ended            ? kProgressRange
                   : progress.total ? static_cast<int>(progress.done * kProgressRange / progress.total)
                                    : 0);
    counters_->Show(progress);
    if (!ended)
        return;

    timer_.stop();
    if (scanner.stop_requested())
        return;
    try {
        scanner.rethrow_error();
    } catch (const std::exception& error) {
        ShowError(ToQt(ErrorText(error)), Text("RECOVERY.TITLE"));
    }
    wizard()->next();
}

CDonePage::CDonePage(const WizardState& state)
    : state_(state), result_(WrappedLabel({}, "result")), folder_(new ElidedLabel({}, "resultFolder"))
{
    setObjectName("donePage");
    setTitle(Text("RECOVERY.DONE_TITLE"));
    setSubTitle(Text("RECOVERY.DONE_SUBTITLE"));
    QFormLayout& form = LayOut(*this, result_);
    counters_.emplace(form);
    form.addRow(Text("RECOVERY.FOLDER_LABEL"), folder_);
}

void CDonePage::initializePage()
{
    const ScanProgress progress = state_.scanner->progress();
    QString text = progress.disk_full    ? Text("RECOVERY.DISK_FULL_TEXT", state_.scanner->disk_full_file())
                   : progress.found == 0 ? Text("RECOVERY.NOTHING_FOUND_TEXT")
                   : progress.recovered == progress.found ? Text("RECOVERY.DONE_TEXT")
                                                          : Text("RECOVERY.NOT_RECOVERED_TEXT");
    if (progress.versioned_paths > 0)
        text += "\n\n" + Text("RECOVERY.VERSIONS_TEXT", progress.versioned_paths);
    result_->setText(text);
    counters_->Show(progress);
    folder_->setText(ToQt(state_.target_folder));
}

} // namespace velkarn::recovery
