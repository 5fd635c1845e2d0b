#include "support/cloud/https_server.h"

#include "support/core/process.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <sstream>
#include <unistd.h>

namespace test {
namespace {

constexpr std::size_t kLargestKeptBody = 16 << 20;
constexpr std::size_t kKeptEnd = 4096;

sockaddr_in Address(const char* address, int port)
{
    return {AF_INET, htons(static_cast<std::uint16_t>(port)), {inet_addr(address)}};
}

std::optional<HttpRequest> ReadHead(SSL* connection)
{
    std::string head;
    for (char byte; !head.ends_with("\r\n\r\n"); head += byte)
        if (SSL_read(connection, &byte, 1) != 1)
            return std::nullopt;

    HttpRequest request;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines >> request.method >> request.target, line);
    while (std::getline(lines, line) && line != "\r") {
        const std::size_t colon = line.find(": ");
        request.headers[line.substr(0, colon)] = line.substr(colon + 2, line.size() - colon - 3);
    }
    if (const auto length = request.headers.find("Content-Length"); length != request.headers.end())
        request.body_size = std::stoull(length->second);
    return request;
}

bool ReadBody(SSL* connection, HttpRequest& request)
{
    char buffer[16384];
    for (std::uint64_t done = 0; done < request.body_size;) {
        const int count = SSL_read(connection, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        const bool at_an_end = done < kKeptEnd || done + count + kKeptEnd > request.body_size;
        if (request.body_size <= kLargestKeptBody || at_an_end)
            request.body.append(buffer, count);
        done += count;
    }
    return true;
}

} // namespace

HttpsServer::HttpsServer(Handler handler) : handler_(std::move(handler))
{
    const std::string key = folder_ / "key.pem";
    RunCommand({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=Test service",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate()});
    context_ = SSL_CTX_new(TLS_server_method());
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Address("127.0.0.1", 0);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (SSL_CTX_use_certificate_chain_file(context_, certificate().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        bind(listener_, generic, size) != 0 || listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, generic, &size) != 0)
        throw std::runtime_error("Cannot start the HTTPS server");
    port_ = ntohs(address.sin_port);

    thread_ = std::thread([this] {
        for (int client; (client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; close(client))
            Serve(client);
    });
}

HttpsServer::~HttpsServer()
{
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
}

void HttpsServer::Serve(int client)
{
    const std::unique_ptr<SSL, void (*)(SSL*)> connection(SSL_new(context_), SSL_free);
    SSL_set_fd(connection.get(), client);
    if (SSL_accept(connection.get()) != 1)
        return;
    auto request = ReadHead(connection.get());
    if (!request || !ReadBody(connection.get(), *request))
        return;
    const auto body = handler_(*request);
    if (!body)
        return;

    // In two records, so that a client must read on after the first.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body->size()) +
        "\r\n\r\n" + *body;
    const std::size_t first = answer.size() - body->size() / 2;
    for (const std::string& piece : {answer.substr(0, first), answer.substr(first)})
        SSL_write(connection.get(), piece.data(), static_cast<int>(piece.size()));
    SSL_shutdown(connection.get());
}

std::optional<std::string> Exchange(int port, const std::string& request, const char* address)
{
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in peer = Address(address, port);
    std::optional<std::string> answer;
    if (connect(client, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        answer.emplace();
        send(client, request.data(), request.size(), MSG_NOSIGNAL);
        shutdown(client, SHUT_WR);
        char buffer[4096];
        for (ssize_t count; (count = recv(client, buffer, sizeof buffer, 0)) > 0;)
            answer->append(buffer, count);
    }
    close(client);
    return answer;
}

} // namespace test
