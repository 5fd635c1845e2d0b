#pragma once

#include "recovery/wizard_state.h"

#include <QWizardPage>

class QLabel;
class QLineEdit;

// The pages that ask what to recover, and where to.
namespace velkarn::recovery {

class CPropList;

class CStartPage final : public QWizardPage {
public:
    explicit CStartPage(WizardState& state);

    bool validatePage() override;
    int nextId() const override { return parameters_read_ ? kTargetDirPage : kComponentsPage; }

private:
    WizardState& state_;
    QLineEdit* path_;
    bool parameters_read_ = false;
};

class CComponentsPage final : public QWizardPage {
public:
    explicit CComponentsPage(WizardState& state);

    void initializePage() override;

private:
    CPropList* grid_;
};

/// Leaving it also asks for the key.
class CTargetDirPage final : public QWizardPage {
public:
    explicit CTargetDirPage(WizardState& state);

    void initializePage() override;
    bool validatePage() override;

private:
    WizardState& state_;
    QLineEdit* folder_;
    QLabel* warning_;
};

} // namespace velkarn::recovery
