#include "suite/options.h"
#include "ui/dialogs.h"
#include "ui/qt_prompts.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/window_state.h"
#include "ui/windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace velkarn {
namespace {

constexpr int kRefreshMs = 40;
constexpr int kWidthInCharacters = 70;
constexpr qreal kDimmed = 0.5;

/// The holder writes and the window polls, so that reporting costs the holder no event and no wait.
struct ProgressState {
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    std::atomic<bool> cancelled = false;
    std::mutex mutex;
    xstring text;
};

class PercentBar final : public QProgressBar {
public:
    explicit PercentBar(const char* name)
    {
        setObjectName(name);
        setRange(0, zad::kProgressEnd);
        setValue(0);
        setAlignment(Qt::AlignCenter);
    }

    QString text() const override { return QString::number((value() + 4) / 10) + '%'; }
    void Show(int position) { setValue(std::clamp(position, 0, zad::kProgressEnd)); }
};

class ProgressDialog final : public Dialog {
public:
    ProgressDialog(std::shared_ptr<ProgressState> state, const QString& title, bool second_bar)
        : Dialog("progressWindow", title), state_(std::move(state))
    {
        MarkAsNotice(this);
        KeepUsableWhileBusy(this);
        setModal(true);

        auto* rows = new QVBoxLayout(this);
        rows->addStrut(kWidthInCharacters * fontMetrics().averageCharWidth());
        rows->addWidget(text_);
        rows->addWidget(first_);
        if (second_bar)
            rows->addWidget(second_ = new PercentBar("secondBar"));
        rows->addStretch();
        QDialogButtonBox* buttons = DialogButtons(this, QDialogButtonBox::Cancel);
        cancel_ = buttons->button(QDialogButtonBox::Cancel);
        rows->addWidget(buttons);

        connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
        timer_.start(kRefreshMs);
        RestorePosition();
        ForceForegroundWindow(this);
    }

    ~ProgressDialog() override { SavePosition(); }

    /// The window stays until its holder has stopped.
    void reject() override
    {
        state_->cancelled = true;
        cancel_->setEnabled(false);
    }

private:
    void Refresh()
    {
        first_->Show(state_->first);
        if (second_)
            second_->Show(state_->second);
        const bool asking = IsAskingOver(parentWidget());
        if (std::exchange(dimmed_, asking) != asking)
            setWindowOpacity(asking ? kDimmed : 1);
        const std::lock_guard lock(state_->mutex);
        text_->setText(ToQt(state_->text));
    }

    void RestorePosition()
    {
        try {
            const QPoint saved(GetIntegerOption(IntegerOption::EncryptionProgressX),
                               GetIntegerOption(IntegerOption::EncryptionProgressY));
            if (QGuiApplication::screenAt(saved))
                PlaceWindow(*this, saved);
        } catch (const generic_error&) {
            // The position is not worth failing the work for.
        }
    }

    /// Wherever the window stands when it goes is where the next one opens.
    void SavePosition() const
    {
        try {
            SetIntegerOption(IntegerOption::EncryptionProgressX, x());
            SetIntegerOption(IntegerOption::EncryptionProgressY, y());
        } catch (const generic_error&) {
        }
    }

    std::shared_ptr<ProgressState> state_;
    ElidedLabel* text_ = new ElidedLabel({}, "text");
    PercentBar* first_ = new PercentBar("firstBar");
    PercentBar* second_ = nullptr;
    QPushButton* cancel_;
    QTimer timer_;
    bool dimmed_ = false;
};

class QtProgressWindow final : public zad::ProgressWindow {
public:
    QtProgressWindow(const xstring& title, bool second_bar)
    {
        OnGuiThread([&] { dialog_ = new ProgressDialog(state_, ToQt(title), second_bar); });
    }

    ~QtProgressWindow() override { DeleteOnGuiThread(dialog_); }

    void SetText(const xstring& text) override
    {
        const std::lock_guard lock(state_->mutex);
        state_->text = text;
    }

    void SetProgress(int first, int second) override
    {
        state_->first.store(first, std::memory_order_relaxed);
        state_->second.store(second, std::memory_order_relaxed);
    }

    bool cancelled() const override { return state_->cancelled; }

private:
    std::shared_ptr<ProgressState> state_ = std::make_shared<ProgressState>();
    QPointer<QWidget> dialog_;
};

} // namespace

std::unique_ptr<zad::ProgressWindow> QtPrompts::OpenProgressWindow(const xstring& title, bool second_bar)
{
    return std::make_unique<QtProgressWindow>(title, second_bar);
}

} // namespace velkarn
