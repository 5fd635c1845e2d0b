#pragma once

#include "browser/core/document_dialogs.h"
#include "ui/dialogs.h"

class QPlainTextEdit;

namespace velkarn::browser {

/// "propertiesDialog": what is known of a container or backup. Only its descriptions can be changed.
class CProperties final : public Dialog {
public:
    CProperties(CBrowserDoc& document, PropertiesPage first_page);

    void accept() override;

private:
    QWidget* NewDescriptionsPage();
    bool DescriptionsChanged() const;
    void Apply();

    CBrowserDoc& document_;
    QPlainTextEdit* comment_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPushButton* apply_;
};

} // namespace velkarn::browser
