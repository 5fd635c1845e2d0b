#pragma once

#include "recovery/wizard_state.h"

#include <QTimer>
#include <QWizardPage>

class QFormLayout;
class QLabel;
class QProgressBar;

// The pages before, during and after the scan.
namespace velkarn::recovery {

class CReadyToScanPage final : public QWizardPage {
public:
    explicit CReadyToScanPage(const WizardState& state);

    void initializePage() override;

private:
    const WizardState& state_;
    QLabel* file_;
    QLabel* folder_;
};

/// The two rows "Files found" and "Files recovered".
class Counters {
public:
    explicit Counters(QFormLayout& form);
    void Show(const ScanProgress& progress);

private:
    QLabel* found_;
    QLabel* recovered_;
};

class CScanningPage final : public QWizardPage {
public:
    explicit CScanningPage(WizardState& state);

    void initializePage() override;
    /// The page moves on by itself.
    bool isComplete() const override { return false; }

private:
    void OnTimer();

    WizardState& state_;
    QProgressBar* bar_;
    std::optional<Counters> counters_;
    QTimer timer_;
};

class CDonePage final : public QWizardPage {
public:
    explicit CDonePage(const WizardState& state);

    void initializePage() override;

private:
    const WizardState& state_;
    QLabel* result_;
    QLabel* folder_;
    std::optional<Counters> counters_;
};

} // namespace velkarn::recovery
