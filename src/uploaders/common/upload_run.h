#pragma once

#include "uploaders/common/cloud_client.h"

#include <memory>

namespace velkarn::uploader {

using MakeClient = std::unique_ptr<CloudClient> (*)(const AbortSignal& abort);

template <class Client>
std::unique_ptr<CloudClient> ClientOf(const AbortSignal& abort)
{
    return std::make_unique<Client>(abort);
}

/// What the user sees of a run. `Authorize` and `Upload` carry out `work` and pass its error on; to stop it,
/// they raise the signal. This form shows nothing, for a run that nobody attends.
class UploadView {
public:
    using Work = std::function<void()>;

    virtual ~UploadView() = default;

    virtual void Authorize(const xstring& service, const Work& work, const AbortSignal& abort);
    /// `keep_signed_in` holds the user's choice afterwards, also after an error.
    virtual void Upload(const xstring& service, const xstring& name, bool& keep_signed_in, const Work& work,
                        const AbortSignal& abort);
    /// These two are called by the work, on its thread.
    virtual void OpenSignInPage(const xstring& url);
    virtual void ShowProgress(int percent);
};

/// Signs in, uploads the file that the first argument names, and deletes it once the service holds it.
void RunUpload(const std::vector<xstring>& arguments, MakeClient make_client, UploadView& view);

} // namespace velkarn::uploader
