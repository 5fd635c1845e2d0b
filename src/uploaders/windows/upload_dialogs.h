#pragma once

#include "uploaders/common/upload_run.h"

class QProgressBar;

namespace velkarn::uploader {

/// The "Authorizing..." dialog and the upload dialog.
class UploadDialogs final : public UploadView {
public:
    void Authorize(const xstring& service, const Work& work, const AbortSignal& abort) override;
    void Upload(const xstring& service, const xstring& name, bool& keep_signed_in, const Work& work,
                const AbortSignal& abort) override;
    void OpenSignInPage(const xstring& url) override;
    void ShowProgress(int percent) override;

private:
    QProgressBar* bar_ = nullptr; ///< Set while the upload dialog's work runs.
};

} // namespace velkarn::uploader
