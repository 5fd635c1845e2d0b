#include "base/error.h"
#include "support/cloud/fake_cloud.h"
#include "support/core/process.h"
#include "uploaders/cirrant/cirrant_client.h"
#include "uploaders/common/http_socket.h"
#include "uploaders/common/service_settings.h"
#include "uploaders/common/upload_run.h"
#include "uploaders/nimbrel/nimbrel_client.h"
#include "uploaders/stratel/stratel_client.h"

#include <gmock/gmock.h>

#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velkarn::uploader {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

struct Uploader {
    const char* name;
    MakeClient make;
    StringOption token;
    int port;
    const char* upload_target;
    const char* refused;
};

const Uploader kNimbrel{"Nimbrel",    ClientOf<NimbrelClient>,    StringOption::NimbrelRefreshToken, 46217,
                        "uploadType", "webContentLink not found."};
const Uploader kCirrant{"Cirrant", ClientOf<CirrantClient>, StringOption::CirrantAccessToken,
                        46215,     "files/upload",          "Path element not found."};
const Uploader kStratel{"Stratel", ClientOf<StratelClient>, StringOption::StratelRefreshToken, 46221,
                        "approot", "Upload failed.\nFull."};

/// Sends a byte at a time, and never the end of a request, until the listener answers or closes the
/// connection, or for 20 seconds.
class SlowClient {
public:
    SlowClient(int port, std::chrono::microseconds pace)
    {
        const sockaddr_in peer{AF_INET, htons(static_cast<std::uint16_t>(port)), {htonl(INADDR_LOOPBACK)}};
        EXPECT_EQ(connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer), 0);
        thread_ = std::thread([this, pace] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            pollfd answer{socket_, POLLIN, 0};
            const timespec wait{0, static_cast<long>(std::chrono::nanoseconds(pace).count())};
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                if (send(socket_, "G", 1, MSG_NOSIGNAL) != 1 || ppoll(&answer, 1, &wait, nullptr) != 0) {
                    closed_ = true;
                    break;
                }
            }
            sending_ = false;
        });
    }
    ~SlowClient()
    {
        stop_ = true;
        thread_.join();
        close(socket_);
    }

    bool closed_by_listener() const { return closed_; }
    /// Neither closed nor out of time.
    bool sending() const { return sending_; }

private:
    int socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::atomic<bool> stop_ = false;
    std::atomic<bool> closed_ = false;
    std::atomic<bool> sending_ = true;
    std::thread thread_;
};

/// A user with a browser.
class UploadTest : public testing::Test, public UploadView {
protected:
    /// The error of a run, or nothing.
    std::string Run(const Uploader& uploader)
    {
        std::string error;
        try {
            RunUpload({xstring::from_native(path)}, uploader.make, *this);
        } catch (const generic_error& failure) {
            error = failure.what();
        }
        if (browser_.valid())
            page = browser_.get();
        return error;
    }

    void Authorize(const xstring&, const Work& work, const AbortSignal& abort) override
    {
        signal = &abort;
        work();
    }
    void Upload(const xstring&, const xstring&, bool& keep_signed_in, const Work& work,
                const AbortSignal&) override
    {
        keep_signed_in = keep;
        work();
    }
    void OpenSignInPage(const xstring& url) override
    {
        browser_ = std::async(std::launch::async, browse, url.native());
    }
    void ShowProgress(int percent) override { progress.push_back(percent); }

    test::FakeCloud cloud;
    test::TempDir folder;
    std::string path = folder / "backup.ebk";
    std::function<std::string(const std::string&)> browse = [this](const std::string& url) {
        return cloud.SignIn(url);
    };
    bool keep = true;
    const AbortSignal* signal = nullptr;
    std::string page;
    std::vector<int> progress;

private:
    std::future<std::string> browser_;
};

class EachUploader : public UploadTest, public testing::WithParamInterface<Uploader> {};

INSTANTIATE_TEST_SUITE_P(, EachUploader, testing::Values(kNimbrel, kCirrant, kStratel),
                         [](const auto& test) { return test.param.name; });

TEST_P(EachUploader, SignsInOnceAndDeliversAnyNameAndSize)
{
    SetStringOption(GetParam().token, u"stale");
    const std::tuple<std::string, std::string, std::size_t> files[] = {
        {"a b#?%é\":\\.ebk", "a b#?%é\":\\.ebk", 1'000'003}, {"raw\xFF\n.ebk", "raw\uFFFD\n.ebk", 0}};
    for (const auto& [name, remote_name, size] : files) {
        path = folder / name;
        test::WriteFile(path, test::Noise(size));
        ASSERT_EQ(Run(GetParam()), "");
        EXPECT_TRUE(cloud.state().files.at(remote_name) == test::Noise(size));
        EXPECT_FALSE(test::Exists(path));
    }
    EXPECT_THAT(page, HasSubstr(std::string("upload files to your ") + GetParam().name));
    EXPECT_EQ(cloud.state().sign_ins, 1);
    EXPECT_LE(cloud.state().folders_made, 1);
    EXPECT_GT(progress.size(), 10u);
    EXPECT_EQ(progress.back(), 100);
}

TEST_P(EachUploader, KeepsTheFileUnlessTheServiceConfirms)
{
    test::WriteFile(path, "only copy");
    const std::pair<std::optional<std::string>, std::string> answers[] = {
        {R"({"error": {"message": "Full."}})", GetParam().refused},
        {R"({"webContentLink": null, "path_display": null, "webUrl": null})", "not a string"},
        {"<html>Bad gateway", "illegal object starting character"},
        {"", "nothing received"},
        {std::nullopt, "Unable to get response."},
    };
    for (const auto& [answer, error] : answers) {
        cloud.Answer(GetParam().upload_target, answer);
        EXPECT_THAT(Run(GetParam()), HasSubstr(error));
    }
    SetStringSetting(kExtraCaFile.setting(), u"");
    EXPECT_THAT(Run(GetParam()), StartsWith("GetAccessToken: send request failed.\n"));
    EXPECT_EQ(test::ReadFile(path), "only copy");
    EXPECT_EQ(GetStringOption(GetParam().token), u"");
}

TEST_P(EachUploader, ForgetsTheTokenWhenAskedEvenAfterAnError)
{
    test::WriteFile(path, "1");
    ASSERT_EQ(Run(GetParam()), "");
    ASSERT_NE(GetStringOption(GetParam().token), u"");
    keep = false;
    EXPECT_THAT(Run(GetParam()), StartsWith("xfile::open : "));
    EXPECT_EQ(GetStringOption(GetParam().token), u"");
    EXPECT_FALSE(GetBooleanOption(BooleanOption::KeepSignedIn));
    EXPECT_EQ(cloud.state().revoked, GetParam().make == kCirrant.make);
}

TEST_F(UploadTest, AFailedConnectionNamesTheHostInTheServicesOwnWords)
{
    for (const ServiceSetting& setting : AllServiceSettings())
        if (xstring(setting.name).ends_with(u" Host"))
            SetStringSetting(setting.setting(), u"127.0.0.1:1");
    const std::pair<Uploader, std::string> failures[] = {
        {kNimbrel, "GetAccessToken: failed to connect to 127.0.0.1:1.\n"},
        {kCirrant, "GetAccessToken: failed to connect to 127.0.0.1:1.\n"},
        {kStratel, "GetAccessToken: failed to connect to 127.0.0.1:1\n"},
    };
    const AbortSignal abort;
    for (const auto& [uploader, failure] : failures)
        EXPECT_THAT([&] { uploader.make(abort)->GetAccessToken(u"code"); },
                    testing::ThrowsMessage<generic_error>(StartsWith(failure)));
}

TEST_F(UploadTest, StrangersCannotAnswerTheSignIn)
{
    test::WriteFile(path, "1");
    browse = [&](const std::string& url) {
        EXPECT_FALSE(test::Exchange(kNimbrel.port, "", "127.0.0.2")) << "bound to more than localhost";
        EXPECT_THROW(GetAuthorizationCode({.port = 46217}, {}, {}, *signal), app_error);
        const SlowClient slow(kNimbrel.port, std::chrono::milliseconds(50));
        std::vector<std::string> requests;
        for (const char* target : {"/?code=forged", "/?code=forged&state=guess",
                                   "/?error=x&state=", "/favicon.ico", "/", "/?state=guess"})
            requests.push_back(std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
        for (int round = 0; round < 50; ++round)
            requests.insert(requests.end(), {"GET / HTTP/1.1\r\n\r\n", "\x16\x03\x01junk\r\n\r\n"});
        requests.insert(requests.end(), {"POST / HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\n"});
        for (const std::string& request : requests)
            EXPECT_THAT(
                *test::Exchange(kNimbrel.port, request),
                StartsWith("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/html\r\n"
                           "Server: Velkarn Backup Uploader\r\nContent-Length: 148\r\n\r\n"))
                << request;
        test::Exchange(kNimbrel.port, "GET /?co");
        EXPECT_TRUE(slow.sending()) << "the others waited for the slow client";
        return cloud.SignIn(url);
    };
    EXPECT_EQ(Run(kNimbrel), "");
}

TEST_F(UploadTest, EachConnectionHasOneDeadlineForItsWholeRequest)
{
    const AbortSignal abort;
    http_listener listener(kNimbrel.port, abort, std::chrono::milliseconds(300));
    auto served = std::async(std::launch::async, [&] {
        try {
            return listener.next_request().header;
        } catch (const user_abort&) {
            return xstring();
        }
    });
    const std::unique_ptr<const AbortSignal, void (*)(const AbortSignal*)> end(
        &abort, [](const AbortSignal* signal) { signal->raise(); });
    {
        const SlowClient slow(kNimbrel.port, std::chrono::milliseconds(20));
        EXPECT_TRUE(test::Eventually([&] { return slow.closed_by_listener(); }, 10));
    }
    // The listener hands the request on without an answer, and its connection closes with it.
    EXPECT_EQ(test::Exchange(kNimbrel.port, "GET /next HTTP/1.1\r\n\r\n"), "");
    EXPECT_EQ(served.get(), u"GET /next HTTP/1.1\r\n\r\n");
}

TEST_F(UploadTest, ConnectionsThatNeverStopTalkingKeepNoNewOneWaiting)
{
    const AbortSignal abort;
    const auto request_time = std::chrono::seconds(8);
    http_listener listener(kNimbrel.port, abort, request_time);
    auto served = std::async(std::launch::async, [&] {
        try {
            return listener.next_request().header;
        } catch (const user_abort&) {
            return xstring();
        }
    });
    const std::unique_ptr<const AbortSignal, void (*)(const AbortSignal*)> end(
        &abort, [](const AbortSignal* signal) { signal->raise(); });
    // Together they keep some connection readable at nearly every moment, each well within a header's size.
    std::vector<std::unique_ptr<SlowClient>> talkers;
    for (int i = 0; i < 64; ++i)
        talkers.push_back(std::make_unique<SlowClient>(kNimbrel.port, std::chrono::microseconds(100)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::thread redirect([] { test::Exchange(kNimbrel.port, "GET /?code=real HTTP/1.1\r\n\r\n"); });
    EXPECT_EQ(served.wait_for(request_time / 2), std::future_status::ready)
        << "the redirect waited for the others' time to run out";
    talkers.clear();
    EXPECT_EQ(served.get(), u"GET /?code=real HTTP/1.1\r\n\r\n");
    redirect.join();
}

TEST_F(UploadTest, ASignInThatFailsSaysWhyAndShowsNoToken)
{
    path = folder / "<b>.ebk";
    test::WriteFile(path, "1");
    cloud.Answer("token", R"({"access_token": "live", "more": [{"id_token": "live"}]})");
    EXPECT_THAT(Run(kStratel),
                AllOf(HasSubstr("Unrecognized response from Stratel.\n{"), Not(HasSubstr("live"))));
    cloud.Answer("token", "access_token=live");
    EXPECT_THAT(Run(kStratel), AllOf(HasSubstr("json_object parser"), Not(HasSubstr("live"))));
    cloud.Answer("token", R"({"access_token": "a\r\nInjected: 1"})");
    EXPECT_THAT(Run(kCirrant), HasSubstr("control character"));
    cloud.Answer("token", R"({"error": "%s", "error_description": "No."})");
    EXPECT_EQ(Run(kNimbrel), "GetAccessToken: Nimbrel returned error: %s\nNo.");

    browse = [&](const std::string& url) {
        return cloud.SignIn(url, "error=%3Cdenied&error_description=No%2520way");
    };
    EXPECT_EQ(Run(kCirrant), "Authorization failed with status \"<denied\"\nNo way");
    EXPECT_THAT(page, AllOf(HasSubstr("<b>&lt;denied</b>"), HasSubstr("<b>&lt;b&gt;.ebk</b>")));

    // The service itself came back, with this run's state, but not as it should.
    for (const auto& [request, error] :
         {std::pair{"POST /?state=", "Can't identify response from Nimbrel Auth server."},
          {"GET /?state=", "Unrecognized response from Nimbrel Auth server."}}) {
        browse = [&](const std::string& url) {
            const std::string state = url.substr(url.rfind("&state=") + 7);
            return *test::Exchange(kNimbrel.port, request + state + " HTTP/1.1\r\n\r\n");
        };
        EXPECT_EQ(Run(kNimbrel), error);
    }
    browse = [&](const std::string&) { return signal->raise(), ""; };
    EXPECT_EQ(Run(kNimbrel), "Operation aborted.");

    SetStringSetting(kCirrantContentHost.setting(), u"");
    EXPECT_THAT(Run(kCirrant), HasSubstr("\"Cirrant Content Host\" is empty"));
    EXPECT_TRUE(test::Exists(path));
}

TEST_F(UploadTest, RefusesOneByteAboveTheLimit)
{
    for (const auto& [uploader, limit] : {std::pair{kCirrant, 150'000'000u}, {kStratel, 100'000'000u}}) {
        test::WriteFile(path, "");
        ASSERT_EQ(truncate(path.c_str(), limit + 1), 0);
        EXPECT_EQ(Run(uploader), "File is too large.");
        ASSERT_EQ(truncate(path.c_str(), limit), 0);
        EXPECT_EQ(Run(uploader), "");
        EXPECT_EQ(cloud.state().last_upload_size, limit);
    }
}

TEST_F(UploadTest, NeverDeletesANewerBackupOfTheSameName)
{
    test::WriteFile(path, "old");
    cloud.Override("approot", [&](const test::HttpRequest&) {
        unlink(path.c_str());
        test::WriteFile(path, "new");
        return R"({"webUrl": "link"})";
    });
    EXPECT_EQ(Run(kStratel), "");
    EXPECT_EQ(test::ReadFile(path), "new");
}

} // namespace
} // namespace velkarn::uploader
