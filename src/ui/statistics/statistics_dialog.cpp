#include "ui/statistics/statistics_dialog.h"

#include "base/error.h"
#include "base/number_text.h"
#include "base/thread.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/termination.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTimer>

namespace velkarn {
namespace {

constexpr int kRefreshMs = 500;
constexpr int kWidth = 460;

QLabel* ValueLabel(const char* name)
{
    QLabel* label = BoldFont(PlainLabel({}, name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

class CStatisticsDialog final : public Dialog {
public:
    CStatisticsDialog(const dslib::Selection& selection, const StatisticsStyle& style)
        : Dialog("statisticsDialog", Text("DASTREL.STATISTICS_DIALOG_TITLE")), style_(style),
          worker_([this, &selection](dori::thread&) { files_ = dslib::GetFileList(selection, block_); })
    {
        LayOut();
        Show({});
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
        buttons_->button(QDialogButtonBox::Ok)->hide();
        buttons_->button(QDialogButtonBox::Cancel)->setDefault(true);
        connect(buttons_->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
                [this] { done(Rejected); });
        connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
        timer_.start(kRefreshMs);
        worker_.start();
    }

    ~CStatisticsDialog() override { block_.request_abort(); }

    dslib::FileList TakeFiles() { return std::move(files_); }

    void reject() override
    {
        if (!style_.button_only || IsTerminating())
            Dialog::reject();
    }

    void done(int result) override
    {
        timer_.stop();
        Dialog::done(result);
    }

private:
    void LayOut()
    {
        auto* grid = new QGridLayout(this);
        grid->setHorizontalSpacing(18);
        grid->addWidget(IconLabel("accessories-calculator"), 0, 0, 5, 1, Qt::AlignTop);
        grid->addWidget(path_, 0, 1, 1, 3);
        int row = 1;
        for (const auto& [key, value] : {std::pair{"DASTREL.STATISTICS_DIALOG_DIRS", folders_},
                                         {"DASTREL.STATISTICS_DIALOG_FILES", file_count_},
                                         {"DASTREL.STATISTICS_DIALOG_BYTES", bytes_},
                                         {"DASTREL.STATISTICS_DIALOG_ESTIMATE", estimate_}}) {
            grid->addWidget(PlainLabel(Text(key)), row, 1);
            grid->addWidget(value, row++, 2);
        }
        grid->addWidget(size_, 3, 3);
        grid->setColumnStretch(2, 1);
        grid->setColumnMinimumWidth(3, fontMetrics().horizontalAdvance("999.99 Gb"));
        grid->setRowStretch(row, 1);
        grid->addWidget(buttons_, row + 1, 0, 1, 4);
        setMinimumWidth(kWidth);
    }

    void Show(const dslib::WalkProgress& progress)
    {
        path_->setText(ToQt(progress.current_path));
        folders_->setText(ToQt(FormatNumber(progress.folders)));
        file_count_->setText(ToQt(FormatNumber(progress.files)));
        bytes_->setText(ToQt(FormatNumber(progress.bytes)));
        size_->setText(ToQt(SizeToText(progress.bytes)));
        estimate_->setText(ToQt(SizeToText(progress.estimated_bytes)));
    }

    void OnTimer()
    {
        const dslib::WalkProgress progress = block_.snapshot();
        Show(progress);
        if (!progress.done)
            return;
        timer_.stop();
        worker_.wait();
        if (progress.error)
            Fail(progress.error);
        else if (style_.keep_open)
            OfferOk();
        else
            accept();
    }

    void Fail(const std::exception_ptr& failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ShowError(ToQt(ErrorText(error)), style_.error_title);
        }
        done(Rejected);
    }

    void OfferOk()
    {
        path_->setText(Text("DASTREL.STATISTICS_DIALOG_DONE"));
        QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
        ok->setEnabled(true);
        ok->show();
        ok->setDefault(true);
        ok->setFocus();
        buttons_->button(QDialogButtonBox::Cancel)->hide();
    }

    const StatisticsStyle& style_;
    QLabel* path_ = new ElidedLabel({}, "path");
    QLabel* folders_ = ValueLabel("folders");
    QLabel* file_count_ = ValueLabel("files");
    QLabel* bytes_ = ValueLabel("bytes");
    QLabel* size_ = PlainLabel({}, "size");
    QLabel* estimate_ = ValueLabel("estimate");
    QDialogButtonBox* buttons_ = DialogButtons(this);
    QTimer timer_;
    dslib::statistics block_;
    dslib::FileList files_;
    function_thread worker_;
};

} // namespace

std::optional<dslib::FileList> ShowStatisticsDialog(const dslib::Selection& selection,
                                                    const StatisticsStyle& style)
{
    CStatisticsDialog dialog(selection, style);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.TakeFiles();
}

} // namespace velkarn
