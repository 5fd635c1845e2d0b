#include "uploaders/nimbrel/nimbrel_client.h"

#include "base/error.h"
#include "uploaders/common/service_settings.h"
#include "uploaders/common/url_coding.h"

namespace velkarn::uploader {
namespace {

constexpr std::uint16_t kPort = 46217;
constexpr const char16_t* kFolderTitle = u"Velkarn Backup";
constexpr const char16_t* kFolderType = u"application/vnd.nimbrel-apps.folder";
constexpr const char16_t* kBoundary = u"-------vb_uploader_100";

Service Describe()
{
    const xstring api_host = kNimbrelApiHost.required();
    return {.sign_in = {.service = u"Nimbrel",
                        .port = kPort,
                        .page = kNimbrelAuthorizeHost.required() + u"/o/oauth2/auth",
                        .scope = u"https://" + api_host + u"/auth/drive.file",
                        .client_id = kNimbrelClientId.required() + u'.' + kNimbrelClientDomain.required(),
                        .describes_errors = false},
            .client_secret = kNimbrelClientSecret.required(),
            .token_host = api_host,
            .token_path = u"/oauth2/v3/token",
            .saved_token = StringOption::NimbrelRefreshToken};
}

xstring MultipartHeader(const xstring& kind)
{
    return Format(u"Content-Type: multipart/%s; boundary=\"%s\"", kind, kBoundary);
}

xstring PartStart(const xstring& content_type)
{
    return Format(u"\r\n--%s\r\nContent-Type: %s\r\n\r\n", kBoundary, content_type);
}

xstring ClosingDelimiter()
{
    return Format(u"\r\n--%s--", kBoundary);
}

json_object Metadata(const xstring& title, const xstring& parent)
{
    return json_object()
        .add(u"title", title)
        .add(u"parents", json_array().add(json_object().add(u"id", parent)));
}

} // namespace

NimbrelClient::NimbrelClient(const AbortSignal& abort) : CloudClient(Describe(), abort) {}

xstring NimbrelClient::CheckFolder()
{
    const xstring query =
        Format(u"title = '%s' and mimeType = '%s' and not trashed", kFolderTitle, kFolderType);
    const json_object answer =
        https().ReadJSON({.method = "GET",
                          .host = host(),
                          .path = u"/drive/v2/files/root/children?q=" + UrlEscapeComponent(query),
                          .headers = {authorization_header()}},
                         FailureTexts::of(u"CheckFolder", host()));
    if (answer.has_element(u"error")) {
        const json_object& error = answer.get_element(u"error").as_object();
        throw app_error(u"CheckFolder: Nimbrel error.\n" +
                        RequireMember(error, u"message", u"CheckFolder: Unrecognized Nimbrel error."));
    }
    const auto& folders = answer.get_element(u"items").as_array().values();
    return folders.empty() ? CreateFolder() : folders[0].as_object().get_element(u"id").as_string();
}

xstring NimbrelClient::CreateFolder()
{
    const xstring metadata = Metadata(kFolderTitle, u"root").add(u"mimeType", kFolderType).to_string();
    const json_object answer =
        https().ReadJSON({.host = host(),
                          .path = u"/upload/drive/v2/files",
                          .headers = {MultipartHeader(u"mixed"), authorization_header()},
                          .body = PartStart(u"application/json") + metadata + ClosingDelimiter()},
                         FailureTexts::of(u"CheckFolder", host()));
    return RequireMember(answer, u"id", u"CheckFolder: create folder failed.");
}

void NimbrelClient::Upload(UploadSource& file)
{
    const xstring metadata = Metadata(file.remote_name(), CheckFolder()).to_string();
    const json_object answer =
        https().ReadJSON({.host = host(),
                          .path = u"/upload/drive/v2/files?uploadType=multipart",
                          .headers = {MultipartHeader(u"related"), authorization_header()},
                          .body = PartStart(u"application/json; charset=UTF-8") + metadata +
                                  PartStart(u"application/octet-stream"),
                          .file = &file,
                          .tail = ClosingDelimiter()},
                         FailureTexts::of_upload(u"Error opening upload request."));
    RequireMember(answer, u"webContentLink", u"webContentLink not found.");
}

} // namespace velkarn::uploader
