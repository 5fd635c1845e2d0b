#include "uploaders/common/upload_run.h"

#include "base/error.h"
#include "base/path.h"

#include <optional>

namespace velkarn::uploader {
namespace {

void Authorize(CloudClient& client, const xstring& path, UploadView& view, const AbortSignal& abort)
{
    const auto work = [&] {
        const auto open_page = [&](const xstring& url) { view.OpenSignInPage(url); };
        if (!client.GetSavedToken())
            client.GetAccessToken(GetAuthorizationCode(client.sign_in(), NormalPath(path), open_page, abort));
    };
    try {
        view.Authorize(client.sign_in().service, work, abort);
    } catch (const user_abort&) {
        abort.raise();
    }
    if (abort.raised())
        throw app_error(u"Operation aborted.");
}

} // namespace

void UploadView::Authorize(const xstring&, const Work& work, const AbortSignal&)
{
    work();
}

void UploadView::Upload(const xstring&, const xstring&, bool&, const Work& work, const AbortSignal&)
{
    work();
}

void UploadView::OpenSignInPage(const xstring&)
{
    throw app_error(
        u"Signing in needs a web browser, and there is no display. Run one upload from the desktop "
        u"with \"Keep signed in\" ticked; the backup file has been kept.");
}

void UploadView::ShowProgress(int) {}

void RunUpload(const std::vector<xstring>& arguments, MakeClient make_client, UploadView& view)
{
    if (arguments.empty())
        throw app_error(u"The name of the file to be uploaded is not specified.");
    const xstring& path = arguments[0];

    const AbortSignal abort;
    const auto client = make_client(abort);
    Authorize(*client, path, view, abort);

    bool keep_signed_in = GetBooleanOption(BooleanOption::KeepSignedIn);
    std::optional<UploadSource> file;
    std::exception_ptr failure;
    const auto work = [&] {
        client->Upload(file.emplace(path, [&](int percent) { view.ShowProgress(percent); }));
    };
    try {
        view.Upload(client->sign_in().service, GetFileName(path), keep_signed_in, work, abort);
        if (!abort.raised())
            file->delete_uploaded();
    } catch (...) {
        if (!abort.raised())
            failure = std::current_exception();
    }

    abort.reset(); // Revoking the token is one more request.
    SetBooleanOption(BooleanOption::KeepSignedIn, keep_signed_in);
    if (!keep_signed_in)
        client->ForgetToken();
    if (failure)
        std::rethrow_exception(failure);
    if (keep_signed_in)
        client->SaveToken();
}

} // namespace velkarn::uploader
