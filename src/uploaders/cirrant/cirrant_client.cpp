#include "uploaders/cirrant/cirrant_client.h"

#include "base/error.h"
#include "uploaders/common/service_settings.h"

namespace velkarn::uploader {
namespace {

constexpr std::uint16_t kPort = 46215;
constexpr std::uint64_t kLargestFile = 150'000'000;

Service Describe()
{
    return {.sign_in = {.service = u"Cirrant",
                        .port = kPort,
                        .page = kCirrantWebHost.required() + u"/oauth2/authorize",
                        .client_id = kCirrantClientId.required(),
                        .describes_errors = true},
            .client_secret = kCirrantClientSecret.required(),
            .token_host = kCirrantApiHost.required(),
            .token_path = u"/oauth2/token",
            .saved_token = StringOption::CirrantAccessToken,
            .refreshes = false};
}

} // namespace

CirrantClient::CirrantClient(const AbortSignal& abort)
    : CloudClient(Describe(), abort), content_host_(kCirrantContentHost.required())
{}

HttpsRequest CirrantClient::AccountRequest(const xstring& path) const
{
    return {.host = service().token_host, .path = path, .headers = {authorization_header()}};
}

bool CirrantClient::GetSavedToken()
{
    const xstring token = GetStringOption(service().saved_token);
    if (token.empty())
        return false;
    set_access_token(token);
    const json_object answer = https().ReadJSON(AccountRequest(u"/2/users/get_current_account"),
                                                FailureTexts::of(u"GetSavedToken", service().token_host));
    return !answer.has_element(u"error");
}

void CirrantClient::DisableToken() noexcept
{
    try {
        https().send(AccountRequest(u"/2/auth/token/revoke"), {});
    } catch (const std::exception&) {
        // The token is gone from this machine either way.
    }
}

void CirrantClient::Upload(UploadSource& file)
{
    file.require_at_most(kLargestFile);
    json_object argument;
    argument.add(u"path", u"/" + file.remote_name())
        .add(u"mode", u"add")
        .add(u"autorename", true)
        .add(u"mute", false);
    const json_object answer = https().ReadJSON(
        {.host = content_host_,
         .path = u"/2/files/upload",
         .headers = {u"Content-Type: application/octet-stream", authorization_header(),
                     u"Cirrant-API-Arg: " + argument.to_string()},
         .file = &file},
        FailureTexts::of_upload(Format(u"Uploader: failed to connect to %s.", content_host_)));
    RequireMember(answer, u"path_display", u"Path element not found.");
}

} // namespace velkarn::uploader
