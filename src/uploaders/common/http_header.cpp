#include "uploaders/common/http_header.h"

#include "base/byte_io.h"
#include "base/error.h"

#include <cstdlib>

namespace velkarn::uploader {
namespace {

constexpr std::size_t kLargestHeader = 65536;
constexpr const char16_t* kContentLength = u"Content-Length";

bool IsDigits(const xstring& text)
{
    return text.find_first_not_of(u"0123456789") == xstring::npos;
}

http_header ParseStartLine(xstring line)
{
    const int first = line.trim_left().find(u' ');
    const int second = first == xstring::npos ? first : line.find(u' ', first + 1);
    if (second == xstring::npos)
        throw app_error(u"parse_http_header: invalid header.");
    const xstring middle = line.substring(first + 1, second - first - 1);
    const xstring last = line.substring(second + 1);

    if (line.starts_with(u"HTTP")) {
        if (!IsDigits(middle))
            throw app_error(u"parse_http_header: invalid response status code '%s'.", middle);
        return {.kind = http_header::Kind::Response, .status_code = middle, .reason = last};
    }
    if (!last.starts_with(u"HTTP"))
        throw app_error(u"parse_http_header: invalid request header.");
    return {.kind = http_header::Kind::Request, .method = line.left(first), .target = middle};
}

void ParseField(const xstring& line, http_header& header)
{
    const int colon = std::min(line.find(u':'), line.length());
    const xstring_nocase name = line.left(colon).trim();
    const xstring value = line.substring(colon + 1).trim();
    header.fields.emplace(name, value);
    if (name != kContentLength)
        return;
    if (!IsDigits(value))
        throw app_error(u"parse_http_header: invalid Content-Length '%s'.", value);
    header.content_length = std::strtoull(value.native().c_str(), nullptr, 10);
}

xstring StartLine(const http_header& header)
{
    if (header.kind == http_header::Kind::Request) {
        if (header.method.empty() || header.target.empty())
            throw app_error(u"http_send: invalid request header.");
        return header.method + u' ' + header.target + u" HTTP/1.1";
    }
    if (header.kind != http_header::Kind::Response)
        throw app_error(u"http_send: invalid header.");
    if (header.status_code.empty() || header.reason.empty())
        throw app_error(u"http_send: invalid status header.");
    return u"HTTP/1.1 " + header.status_code + u' ' + header.reason;
}

void AppendHttpLine(const xstring& line, ByteWriter& output)
{
    output.bytes(AsBytes((line + u"\r\n").utf8()));
}

} // namespace

std::optional<xstring> take_http_header(http_socket& socket)
{
    constexpr std::string_view kEnd = "\r\n\r\n";
    const std::string_view pending = AsChars(socket.pending().flatten());
    if (const std::size_t end = pending.find(kEnd); end != pending.npos) {
        SecretBytes header(end + kEnd.size());
        socket.pending().read(header);
        return xstring::ConvertToUtf16(AsChars(header));
    }
    if (pending.size() > kLargestHeader)
        throw app_error(u"read_http_header: header too large.");
    return std::nullopt;
}

xstring read_http_header(http_socket& socket)
{
    do {
        if (auto header = take_http_header(socket))
            return *std::move(header);
    } while (socket.receive() != 0);
    return {};
}

http_header parse_http_header(const xstring& text)
{
    std::vector<xstring> lines = text.split(u"\r\n");
    if (lines.empty())
        throw app_error(u"parse_http_header: empty header.");
    http_header header = ParseStartLine(lines[0]);
    for (xstring& line : std::span(lines).subspan(1))
        if (!line.trim().empty())
            ParseField(line, header);
    return header;
}

void http_send(const http_header& header, http_socket& socket, ByteView body)
{
    const xstring length = Format(u"%u", body.size());
    ByteWriter output;
    AppendHttpLine(StartLine(header), output);
    for (const auto& [name, value] : header.fields)
        AppendHttpLine(name + u": " + (name == kContentLength && !body.empty() ? length : value), output);
    if (!body.empty() && !header.fields.contains(kContentLength))
        AppendHttpLine(kContentLength + (u": " + length), output);
    AppendHttpLine({}, output);
    output.bytes(body);

    for (ByteView rest = output.view(); !rest.empty();)
        rest = rest.subspan(socket.send(rest));
}

} // namespace velkarn::uploader
