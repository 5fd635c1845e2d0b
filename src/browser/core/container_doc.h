#pragma once

#include "browser/core/browser_doc.h"

namespace velkarn::browser {

class CContainerDoc final : public CBrowserDoc {
public:
    explicit CContainerDoc(DocumentDialogs& dialogs) : CBrowserDoc(dialogs) {}

    bool IsBackup() const override { return false; }
    xstring GetKindText() const override;
    Sources GetDefaultDropEffect() const override;
    void OnEditEncrypt() override;
};

} // namespace velkarn::browser
