#include "uploaders/common/authorization.h"

#include "base/encoders.h"
#include "base/error.h"
#include "base/path.h"
#include "platform/random.h"
#include "uploaders/common/http_header.h"
#include "uploaders/common/https.h"
#include "uploaders/common/url_coding.h"

#include <array>

namespace velkarn::uploader {
namespace {

constexpr const char16_t* kNotFoundPage =
    u"<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>"
    u"<p>The requested resource was not found on this server.</p></body></html>\r\n\r\n";

xstring Page(const xstring& body)
{
    return u"<html><head><title>Velkarn Backup Uploader</title></head><body style=\"margin: 30px\">" + body +
           u"</body></html>\r\n\r\n";
}

xstring SuccessPage(const SignIn& sign_in)
{
    return Page(
        Format(u"<h2>Authorization succeeded</h2>"
               u"<p>The Uploader has got permission to upload files to your %s.</p>"
               u"<p>Now you can close this window.</p><script type=\"text/javascript\">close();</script>",
               sign_in.service));
}

xstring FailurePage(const SignIn& sign_in, const xstring& error, const xstring& description,
                    const xstring& file)
{
    const auto quoted = [](const xstring& text) { return u"&quot;<b>" + HtmlEscape(text) + u"</b>&quot;"; };
    xstring body =
        Format(u"<h2>Authorization failed</h2><p>%s has denied the Uploader permission to upload files.</p>"
               u"<p>Error code: %s</p>",
               sign_in.service, quoted(error));
    if (sign_in.describes_errors)
        body += Format(u"<p>Error description: %s</p>", quoted(description));
    return Page(body + Format(u"<p>Your parcel file %s is intact, you can find it at %s</p>",
                              quoted(GetFileName(file)), quoted(GetFileDir(file))));
}

xstring RandomState()
{
    std::array<std::uint8_t, 18> bytes; // A multiple of three needs no padding.
    platform::FillRandom(bytes.data(), bytes.size());
    return EncoderBase64Url().encode(bytes);
}

xstring AuthorizeUrl(const SignIn& sign_in, const xstring& state)
{
    return Format(u"https://%s?%sresponse_type=code&client_id=%s&redirect_uri=%s&state=%s", sign_in.page,
                  sign_in.scope.empty() ? xstring() : u"scope=" + sign_in.scope + u'&', sign_in.client_id,
                  sign_in.redirect_uri(), state);
}

/// Nothing for what is no request at all.
std::optional<http_header> ParseRequest(const xstring& text)
{
    try {
        http_header header = parse_http_header(text);
        if (header.kind == http_header::Kind::Request)
            return header;
    } catch (const app_error&) {
    }
    return std::nullopt;
}

void Reply(http_socket& client, const xstring& status_code, const xstring& reason, const xstring& page)
{
    const http_header header{
        .kind = http_header::Kind::Response,
        .status_code = status_code,
        .reason = reason,
        .fields = {{u"Connection", u"close"}, {u"Content-Type", u"text/html"}, {u"Server", kUploaderName}}};
    try {
        http_send(header, client, AsBytes(page.utf8()));
    } catch (const app_error&) {
        // A browser that does not stay for its page changes nothing about the answer that it brought.
    }
}

[[noreturn]] void ReportRefusal(http_socket& client, const SignIn& sign_in, UrlQuery& query,
                                const xstring& file)
{
    xstring error = query.parameters[u"error"];
    xstring description;
    if (sign_in.describes_errors) {
        // These services encode both texts twice.
        error = UrlUnescapeComponent(error);
        description = UrlUnescapeComponent(query.parameters[u"error_description"]);
    }
    Reply(client, u"200", u"OK", FailurePage(sign_in, error, description, file));
    const xstring message = Format(u"Authorization failed with status \"%s\"", error);
    throw app_error(sign_in.describes_errors ? message + u'\n' + description : message);
}

} // namespace

xstring SignIn::redirect_uri() const
{
    return Format(u"http://localhost:%u", port);
}

xstring GetAuthorizationCode(const SignIn& sign_in, const xstring& file, const OpenBrowser& open_browser,
                             const AbortSignal& abort)
{
    http_listener listener(sign_in.port, abort);
    const xstring state = RandomState();
    open_browser(AuthorizeUrl(sign_in, state));

    for (;;) {
        const http_request_text text = listener.next_request();
        http_socket& client = *text.client;
        const std::optional<http_header> request = ParseRequest(text.header);
        UrlQuery query = request ? ParseUrlQuery(request->target) : UrlQuery{};
        // Any program of this machine, and any web page through the browser, can reach the port. What does
        // not carry this run's state comes from neither the service nor this run's sign-in, and decides
        // nothing.
        if (!request || !SameBytes(query.parameters[u"state"].utf16le(), state.utf16le())) {
            Reply(client, u"404", u"Not Found", kNotFoundPage);
            continue;
        }
        if (request->method != u"GET")
            throw app_error(u"Can't identify response from %s Auth server.", sign_in.service);
        const bool has_code = query.parameters.contains(u"code");
        if (!has_code && !query.parameters.contains(u"error")) {
            if (query.path == u"/")
                throw app_error(u"Unrecognized response from %s Auth server.", sign_in.service);
            Reply(client, u"404", u"Not Found", kNotFoundPage);
            continue;
        }
        if (!has_code)
            ReportRefusal(client, sign_in, query, file);
        Reply(client, u"200", u"OK", SuccessPage(sign_in));
        return query.parameters[u"code"];
    }
}

} // namespace velkarn::uploader
