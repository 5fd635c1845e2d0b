// What a cloud service answers, and what reaches the uploaders' local listener.

#include "fuzz/targets/target.h"

#include "base/json.h"
#include "uploaders/common/http_header.h"
#include "uploaders/common/url_coding.h"

#include <sys/socket.h>

namespace fuzz {
namespace {

using namespace uploader;

bool RunJson(ByteView input)
{
    json_object object;
    if (!Accepts([&] { object = json_object(xstring::from_utf8(AsChars(input))); }))
        return false;
    const xstring compact = object.to_string();
    Expect(json_object(object.to_string(2)).to_string() == json_object(compact).to_string(),
           "both forms of a text read the same");
    return true;
}

Seeds JsonSeeds()
{
    json_object object;
    object.add(u"token", xstring(u"a\"\\\n\u00E9\U0001F600")).add(u"none", {});
    object.add(u"list", json_array().add(true).add(std::int64_t{-12}).add(1.5e30).add(json_object()));
    return {object.to_string().native(), object.to_string(2).native(), R"({"a": 0x1F "b": [017, 1e-3]})"};
}

bool RunHttp(ByteView input)
{
    int ends[2];
    Expect(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) == 0,
           "sockets can be made");
    const AbortSignal abort;
    http_socket socket{platform::Descriptor(ends[0]), abort};
    send(platform::Descriptor(ends[1]).get(), input.data(), input.size(), 0);

    return Accepts([&] {
        const http_header header = parse_http_header(read_http_header(socket));
        UrlUnescape(header.target);
        for (const auto& [name, value] : ParseUrlQuery(header.target).parameters)
            Expect(!HtmlEscape(value).contains(u'<'), "a parameter cannot become markup");
    });
}

Seeds HttpSeeds()
{
    return {"GET /?code=" + PercentEncode("a <b>\xC3\xA9").native() +
                "&state=x+y HTTP/1.1\r\nHost: localhost\r\nAccept: a,\r\n b\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"};
}

} // namespace

Targets WebTargets()
{
    return {{"json", RunJson, JsonSeeds}, {"http", RunHttp, HttpSeeds}};
}

} // namespace fuzz
