#include "ui/dialogs.h"
#include "ui/qt_prompts.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace velkarn {
namespace {

constexpr int kTickMs = 30;
constexpr int kTicksBeforeShowing = 5; // Quick work does not flash a box.
constexpr int kStep = 2;
constexpr int kBandWidth = 50;
constexpr QMargins kMargins(28, 18, 28, 18);

class WorkingWindow final : public QWidget {
public:
    WorkingWindow(const QString& text, std::shared_ptr<const std::atomic<bool>> wanted)
        : QWidget(OwnerWindow(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          text_(text), wanted_(std::move(wanted))
    {
        setObjectName("workingBox");
        setAccessibleName(text);
        MarkAsNotice(this);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setCursor(Qt::WaitCursor);
        BoldFont(this);
        setFixedSize(fontMetrics().size(Qt::TextSingleLine, text).grownBy(kMargins));

        const QWidget* owner = parentWidget();
        const QPoint centre =
            owner ? owner->mapToGlobal(owner->rect().center()) : screen()->geometry().center();
        move(centre - rect().center());

        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(kTickMs);
    }

private:
    void Tick()
    {
        // It steps aside for any question or progress window that the work brings up.
        const QWidget* modal = QApplication::activeModalWidget();
        const bool covered = modal && modal != parentWidget();
        ticks_ = *wanted_ && !covered ? ticks_ + 1 : 0;
        setVisible(ticks_ >= kTicksBeforeShowing);
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(palette().window());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));

        const QRect line = rect().marginsRemoved(kMargins);
        const int span = std::max(line.width(), 1);
        const int centre = line.right() - std::abs(ticks_ * kStep % (2 * span) - span);
        const QColor dark = palette().color(QPalette::WindowText);
        QColor faint = dark;
        faint.setAlphaF(0.55f);
        QLinearGradient band(centre - kBandWidth / 2, 0, centre + kBandWidth / 2, 0);
        band.setStops({{0, faint}, {0.5, dark}, {1, faint}});
        painter.setPen(QPen(band, 0));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

    QString text_;
    std::shared_ptr<const std::atomic<bool>> wanted_;
    QTimer timer_;
    int ticks_ = 0;
};

class QtWorkingBox final : public zad::WorkingBox {
public:
    explicit QtWorkingBox(const xstring& text)
    {
        OnGuiThread([&] { window_ = new WorkingWindow(ToQt(text), wanted_); });
    }

    ~QtWorkingBox() override { DeleteOnGuiThread(window_); }

    void show(bool visible) override { *wanted_ = visible; }

private:
    std::shared_ptr<std::atomic<bool>> wanted_ = std::make_shared<std::atomic<bool>>(true);
    QPointer<QWidget> window_;
};

} // namespace

std::unique_ptr<zad::WorkingBox> QtPrompts::OpenWorkingBox(const xstring& text)
{
    return std::make_unique<QtWorkingBox>(text);
}

} // namespace velkarn
