#pragma once

#include "uploaders/common/http_socket.h"

#include <map>
#include <optional>

namespace velkarn::uploader {

struct http_header {
    enum class Kind { None, Request, Response };

    Kind kind = Kind::None;
    xstring_nocase method;
    xstring target;
    xstring status_code;
    xstring reason;
    std::map<xstring_nocase, xstring> fields;
    std::uint64_t content_length = 0;
};

/// The text up to and including the empty line; empty when the peer closes the connection before that. What
/// follows it stays pending.
xstring read_http_header(http_socket& socket);
/// The same from what is pending, without waiting: nothing while the header is not whole.
std::optional<xstring> take_http_header(http_socket& socket);
http_header parse_http_header(const xstring& text);
/// Sends the header, with the body's true length, and the body.
void http_send(const http_header& header, http_socket& socket, ByteView body);

} // namespace velkarn::uploader
