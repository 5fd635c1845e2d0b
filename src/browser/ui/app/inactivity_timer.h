#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velkarn::browser {

/// Calls its handler once a second for as long as the user has been away for the interval.
class InactivityTimer final : public QObject {
public:
    explicit InactivityTimer(std::function<void()> on_idle);

    /// Zero switches the timer off.
    void SetInterval(std::chrono::milliseconds interval);

private:
    std::chrono::milliseconds IdleTime() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::chrono::milliseconds interval_{0};
    QTimer poll_;
    QElapsedTimer since_input_;
};

} // namespace velkarn::browser
