#include "base/error.h"
#include "uploaders/common/http_header.h"
#include "uploaders/common/url_coding.h"

#include <gmock/gmock.h>

#include <sys/socket.h>

namespace velkarn::uploader {
namespace {

TEST(UrlCoding, DecodesEachCodeOnceAndKeepsTheFirstValue)
{
    const UrlQuery query = ParseUrlQuery(u"/a%20%2F?a=1&&b=%2fx+y&a=2&c=%252F%C3%A9%4&d");
    EXPECT_EQ(query.path, u"/a %2F");
    EXPECT_EQ(query.parameters,
              (std::map<xstring, xstring>{{u"a", u"1"}, {u"b", u"/x y"}, {u"c", u"%2Fé%4"}, {u"d", u""}}));
    EXPECT_EQ(HtmlEscape(u"<é&\"'€Ж"), u"&lt;&eacute;&amp;&quot;&apos;&euro;Ж");
}

TEST(HttpHeader, ParsesRequestsAndResponsesAndRefusesTheRest)
{
    const http_header request =
        parse_http_header(u" get /x HTTP/1.1\r\nA: 1 \r\na: 2\r\nbare\r\ncontent-length: 12\r\n\r\n");
    EXPECT_EQ(request.method, u"GET");
    EXPECT_EQ(request.fields.at(u"a"), u"1");
    EXPECT_EQ(request.content_length, 12u);
    EXPECT_EQ(parse_http_header(u"HTTP/1.1 404 Not Found\r\n\r\n").reason, u"Not Found");
    for (const xstring text :
         {u"\r\n\r\n", u"GET /", u"GET / FTP", u"HTTP/1.1 2x OK", u"GET / HTTP\nContent-Length: 12a"})
        EXPECT_THROW(parse_http_header(text), app_error) << text;
}

TEST(HttpHeader, IsReadUpToItsEndAndNoFurtherThanTheLimit)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const AbortSignal abort;
    http_socket reader(platform::Descriptor{ends[0]}, abort);
    http_socket writer(platform::Descriptor{ends[1]}, abort);

    writer.send(AsBytes("one\r\n\r\ntwo\r\n\r"));
    EXPECT_EQ(read_http_header(reader), u"one\r\n\r\n");
    writer.send(AsBytes("\n" + std::string(65537, 'x')));
    EXPECT_EQ(read_http_header(reader), u"two\r\n\r\n");
    EXPECT_THAT([&] { read_http_header(reader); },
                testing::ThrowsMessage<app_error>(testing::HasSubstr("too large")));
}

} // namespace
} // namespace velkarn::uploader
