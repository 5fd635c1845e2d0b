#pragma once

#include "support/cloud/https_server.h"

#include <mutex>
#include <vector>

namespace test {

/// Plays Nimbrel, Cirrant and Stratel, and points the uploaders' settings at itself. It fails the test on any
/// request that is not exactly what the service expects.
class FakeCloud {
public:
    struct State {
        std::map<std::string, std::string> files; ///< By name; a large one holds only its two ends.
        std::uint64_t last_upload_size = 0;       ///< Of the request's body.
        int sign_ins = 0;
        int folders_made = 0;
        bool revoked = false;
    };

    static constexpr const char* kAccessToken = "access-4711";
    static constexpr const char* kRefreshToken = "refresh&+/=é";

    FakeCloud();
    ~FakeCloud();

    State state() const;
    const HttpsServer& server() const { return server_; }

    /// The stand-in browser: checks the address of the sign-in page and follows the redirect, with the right
    /// code or else with the query `refusal`. Returns what the uploader's listener answers.
    std::string SignIn(const std::string& url, const std::string& refusal = "");

    /// From now on `handler` answers the requests whose target contains `part`.
    void Override(const std::string& part, HttpsServer::Handler handler);
    /// The same with a fixed answer.
    void Answer(const std::string& part, const std::optional<std::string>& answer);

private:
    std::optional<std::string> Handle(const HttpRequest& request);
    std::string Token(const HttpRequest& request);
    std::string NimbrelFiles(const HttpRequest& request);
    std::string CirrantFiles(const HttpRequest& request);
    std::string StratelFiles(const HttpRequest& request);

    int port_lock_;
    mutable std::mutex mutex_;
    State state_;
    std::map<std::string, HttpsServer::Handler> overrides_;
    HttpsServer server_;
};

} // namespace test
