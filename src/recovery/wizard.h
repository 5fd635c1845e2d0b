#pragma once

#include "recovery/wizard_state.h"

#include <QWizard>

namespace velkarn::recovery {

class CRecoveryWizard final : public QWizard {
public:
    CRecoveryWizard();

    /// Whether an error that no page dealt with was shown, and closed the wizard.
    bool failed() const { return failed_; }

    bool validateCurrentPage() override;
    void done(int result) override;

private:
    void initializePage(int id) override;
    void GoBack();
    bool CloseOnError(const std::function<bool()>& handler);

    WizardState state_;
    bool failed_ = false;
};

} // namespace velkarn::recovery
