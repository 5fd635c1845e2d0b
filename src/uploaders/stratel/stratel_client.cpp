#include "uploaders/stratel/stratel_client.h"

#include "base/error.h"
#include "uploaders/common/service_settings.h"
#include "uploaders/common/url_coding.h"

namespace velkarn::uploader {
namespace {

constexpr std::uint16_t kPort = 46221;
constexpr std::uint64_t kLargestFile = 100'000'000;

Service Describe()
{
    const xstring login_host = kStratelLoginHost.required();
    const xstring scope =
        Join({kStratelSignInScope.required(), kStratelOfflineScope.required(), u"stratel.appfolder"}, u" ");
    return {.sign_in = {.service = u"Stratel",
                        .port = kPort,
                        .page = login_host + u"/oauth20_authorize.srf",
                        .scope = scope,
                        .client_id = kStratelClientId.required(),
                        .describes_errors = true},
            .client_secret = kStratelClientSecret.required(),
            .token_host = login_host,
            .token_path = u"/oauth20_token.srf",
            .saved_token = StringOption::StratelRefreshToken,
            .refresh_names_redirect = true,
            .connect_failure_end = u""};
}

} // namespace

StratelClient::StratelClient(const AbortSignal& abort)
    : CloudClient(Describe(), abort), api_host_(kStratelApiHost.required())
{}

void StratelClient::Upload(UploadSource& file)
{
    file.require_at_most(kLargestFile);
    const xstring path = Format(u"/v1.0/drive/special/approot:/%s:/content?@name.conflictBehavior=rename",
                                PercentEncode(file.remote_name().utf8()));
    const json_object answer =
        https().ReadJSON({.method = "PUT",
                          .host = api_host_,
                          .path = path,
                          .headers = {u"Content-Type: application/octet-stream", authorization_header()},
                          .file = &file},
                         FailureTexts::of_upload(u"Failed to connect to " + api_host_));
    if (answer.has_element(u"error"))
        throw app_error(u"Upload failed.\n" +
                        answer.get_element(u"error").as_object().get_element(u"message").as_string());
    RequireMember(answer, u"webUrl", u"webUrl not found.");
}

} // namespace velkarn::uploader
