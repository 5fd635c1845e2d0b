#pragma once

#include "support/core/files.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

struct ssl_ctx_st;

namespace test {

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body; ///< Only the two ends of a body above 16 MiB.
    std::uint64_t body_size = 0;
};

/// An HTTPS server on loopback with a throwaway certificate. It serves one request at a time.
class HttpsServer {
public:
    /// Gives the body of the answer, or nothing to drop the connection. It runs on the server's thread.
    using Handler = std::function<std::optional<std::string>(const HttpRequest&)>;

    explicit HttpsServer(Handler handler);
    ~HttpsServer();

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string certificate() const { return folder_ / "certificate.pem"; }

private:
    void Serve(int client);

    Handler handler_;
    TempDir folder_;
    ssl_ctx_st* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

/// Sends the bytes to a port over plain TCP, and returns all that comes back; nothing when the port is
/// closed.
std::optional<std::string> Exchange(int port, const std::string& request, const char* address = "127.0.0.1");

} // namespace test
