#include "support/cloud/fake_cloud.h"

#include "base/json.h"
#include "support/core/process.h"
#include "uploaders/common/service_settings.h"

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {
namespace {

using namespace velkarn;
using namespace velkarn::uploader;

struct Client {
    std::string page;
    std::string token_path;
    int port;
    std::string id;
    std::string secret;
};

const Client kNimbrel{"/o/oauth2/auth", "/oauth2/v3/token", 46217,
                      "48215036917-q7m2x9c4k1v8z3t6w0r5b2n7h4j9d1fp.apps.example",
                      "Rk7pTz2m_QhWn5LcYd8XeJbG"};
const Client kCirrant{"/oauth2/authorize", "/oauth2/token", 46215, "p8tz2wqk7bd3xvm", "h3fzq9wnt5ecg2o"};
const Client kStratel{"/oauth20_authorize.srf", "/oauth20_token.srf", 46221, "3B7E9D52A18C64F0",
                      "Tq3LmWx8RbN2sZd7KfH5gVc9PyJ4nE6a"};

const std::string kCodeInRedirect = "4%2f%41%26x%3D1%2B%25";
const std::string kCodeInForm = "4%2FA%26x%3D1%2B%25";
const std::string kRefreshTokenInForm = "refresh%26%2B%2F%3D%C3%A9";
const std::string kDelimiter = "\r\n---------vb_uploader_100";
const std::string kRejected = R"({"error": {"message": "Not signed in."}})";

/// Takes `front` and `back` off a text that must have them.
std::string Between(const std::string& text, const std::string& front, const std::string& back)
{
    if (text.size() >= front.size() + back.size() && text.starts_with(front) && text.ends_with(back))
        return text.substr(front.size(), text.size() - front.size() - back.size());
    ADD_FAILURE() << "expected " << front << " ... " << back << "\ngot " << text.substr(0, 500);
    return {};
}

std::string PercentDecoded(std::string text)
{
    for (std::size_t at = 0; (at = text.find('%', at)) != text.npos; ++at)
        text.replace(at, 3, 1, static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16)));
    return text;
}

std::string JsonDecoded(const std::string& text)
{
    EXPECT_THAT(text, testing::MatchesRegex("[ -~]*"));
    return JsonUnescape(xstring::from_native(text)).native();
}

std::string Header(const HttpRequest& request, const std::string& name)
{
    return request.headers.contains(name) ? request.headers.at(name) : "";
}

/// The uploaders listen on fixed ports, so tests on one machine take turns.
int LockPorts()
{
    const int lock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un name{AF_UNIX, "\0velkarn-test-uploader-ports"};
    EXPECT_TRUE(Eventually(
        [&] { return bind(lock, reinterpret_cast<const sockaddr*>(&name), sizeof name) == 0; }, 240));
    return lock;
}

} // namespace

FakeCloud::FakeCloud()
    : port_lock_(LockPorts()), server_([this](const HttpRequest& request) { return Handle(request); })
{
    for (const ServiceSetting& setting : AllServiceSettings())
        if (xstring(setting.name).ends_with(u" Host"))
            SetStringSetting(setting.setting(), server_.host().c_str());
    SetStringSetting(kNimbrelClientDomain.setting(), u"apps.example");
    SetStringSetting(kStratelSignInScope.setting(), u"signin");
    SetStringSetting(kStratelOfflineScope.setting(), u"offline");
    SetStringSetting(kExtraCaFile.setting(), xstring::from_native(server_.certificate()));
    setenv("no_proxy", "*", 1);
}

FakeCloud::~FakeCloud()
{
    close(port_lock_);
}

FakeCloud::State FakeCloud::state() const
{
    const std::scoped_lock lock(mutex_);
    return state_;
}

void FakeCloud::Override(const std::string& part, HttpsServer::Handler handler)
{
    const std::scoped_lock lock(mutex_);
    overrides_[part] = std::move(handler);
}

void FakeCloud::Answer(const std::string& part, const std::optional<std::string>& answer)
{
    Override(part, [answer](const HttpRequest&) { return answer; });
}

std::string FakeCloud::SignIn(const std::string& url, const std::string& refusal)
{
    const auto is_for = [&](const Client& client) { return url.find(client.page + '?') != url.npos; };
    const Client& client = is_for(kNimbrel) ? kNimbrel : is_for(kCirrant) ? kCirrant : kStratel;
    const std::string scope = is_for(kNimbrel)   ? "scope=https://" + server_.host() + "/auth/drive.file&"
                              : is_for(kStratel) ? "scope=signin offline stratel.appfolder&"
                                                 : "";
    const std::string state =
        Between(PercentDecoded(url),
                "https://" + server_.host() + client.page + '?' + scope + "response_type=code&client_id=" +
                    client.id + "&redirect_uri=http://localhost:" + std::to_string(client.port) + "&state=",
                "");
    {
        const std::scoped_lock lock(mutex_);
        ++state_.sign_ins;
    }
    const std::string query = refusal.empty() ? "code=" + kCodeInRedirect : refusal;
    return Exchange(client.port,
                    "GET /?" + query + "&state=" + state + " HTTP/1.1\r\nHost: localhost\r\n\r\n")
        .value_or("");
}

std::optional<std::string> FakeCloud::Handle(const HttpRequest& request)
{
    std::unique_lock lock(mutex_);
    EXPECT_EQ(Header(request, "User-Agent"), "Velkarn Backup Uploader");
    for (auto [part, handler] : overrides_) {
        if (request.target.find(part) != std::string::npos) {
            lock.unlock();
            return handler(request);
        }
    }
    if (request.target.starts_with("/oauth2"))
        return Token(request);
    if (Header(request, "Authorization") != std::string("Bearer ") + kAccessToken)
        return kRejected;
    state_.last_upload_size = request.body_size;
    if (request.target.starts_with("/2/"))
        return CirrantFiles(request);
    return request.target.starts_with("/v1.0/") ? StratelFiles(request) : NimbrelFiles(request);
}

std::string FakeCloud::Token(const HttpRequest& request)
{
    const Client& client = request.target == kNimbrel.token_path   ? kNimbrel
                           : request.target == kCirrant.token_path ? kCirrant
                                                                   : kStratel;
    EXPECT_EQ(request.method + ' ' + request.target, "POST " + client.token_path);
    EXPECT_EQ(Header(request, "Content-Type"), "application/x-www-form-urlencoded");

    const std::string grant =
        Between(request.body, "client_id=" + client.id + "&client_secret=" + client.secret + '&', "");
    const std::string redirect = "redirect_uri=http%3A%2F%2Flocalhost%3A" + std::to_string(client.port) + '&';
    const std::string access = std::string(R"({"expires_in": 3600, "access_token": ")") + kAccessToken + '"';
    if (grant == redirect + "grant_type=authorization_code&code=" + kCodeInForm)
        return access +
               (&client == &kCirrant ? "" : std::string(R"(, "refresh_token": ")") + kRefreshToken + '"') +
               '}';
    if (grant == (&client == &kStratel ? redirect : "") +
                     "grant_type=refresh_token&refresh_token=" + kRefreshTokenInForm)
        return access + '}';
    return R"({"error": "invalid_grant", "error_description": "Unknown code or token."})";
}

std::string FakeCloud::NimbrelFiles(const HttpRequest& request)
{
    if (request.method == "GET") {
        EXPECT_EQ(request.target,
                  "/drive/v2/files/root/children?q=title%20%3D%20'Velkarn%20Backup'%20and%20mimeType%20%3D%20"
                  "'application%2Fvnd.nimbrel-apps.folder'%20and%20not%20trashed");
        return state_.folders_made ? R"({"items": [{"id": "F1"}, {"id": "F2"}]})" : R"({"items": []})";
    }
    EXPECT_EQ(request.method, "POST");
    if (request.target == "/upload/drive/v2/files") {
        EXPECT_EQ(Header(request, "Content-Type"), "multipart/mixed; boundary=\"-------vb_uploader_100\"");
        EXPECT_EQ(
            Between(request.body, kDelimiter + "\r\nContent-Type: application/json\r\n\r\n",
                    kDelimiter + "--"),
            R"({"title":"Velkarn Backup","parents":[{"id":"root"}],"mimeType":"application\/vnd.nimbrel-apps.folder"})");
        ++state_.folders_made;
        return R"({"id": "F1"})";
    }
    EXPECT_EQ(request.target, "/upload/drive/v2/files?uploadType=multipart");
    EXPECT_EQ(Header(request, "Content-Type"), "multipart/related; boundary=\"-------vb_uploader_100\"");
    const std::string parts = Between(
        request.body, kDelimiter + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n{\"title\":\"",
        kDelimiter + "--");
    const std::string middle =
        R"(","parents":[{"id":"F1"}]})" + kDelimiter + "\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::size_t at = parts.find(middle);
    if (at == parts.npos)
        return kRejected;
    state_.files[JsonDecoded(parts.substr(0, at))] = parts.substr(at + middle.size());
    return R"({"webContentLink": "link"})";
}

std::string FakeCloud::CirrantFiles(const HttpRequest& request)
{
    EXPECT_EQ(request.method, "POST");
    if (request.target != "/2/files/upload") {
        EXPECT_THAT(request.target, testing::AnyOf("/2/users/get_current_account", "/2/auth/token/revoke"));
        EXPECT_EQ(Header(request, "Content-Type") + request.body, "");
        state_.revoked = request.target.ends_with("revoke");
        return state_.revoked ? "null" : R"({"account_id": "1"})";
    }
    EXPECT_EQ(Header(request, "Content-Type"), "application/octet-stream");
    const std::string name = Between(Header(request, "Cirrant-API-Arg"), R"({"path":"\/)",
                                     R"(","mode":"add","autorename":true,"mute":false})");
    state_.files[JsonDecoded(name)] = request.body;
    return R"({"path_display": "/x"})";
}

std::string FakeCloud::StratelFiles(const HttpRequest& request)
{
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(Header(request, "Content-Type"), "application/octet-stream");
    const std::string name =
        Between(request.target, "/v1.0/drive/special/approot:/", ":/content?@name.conflictBehavior=rename");
    EXPECT_THAT(name, testing::MatchesRegex("[-A-Za-z0-9._~%]+"));
    state_.files[PercentDecoded(name)] = request.body;
    return R"({"webUrl": "link"})";
}

} // namespace test
