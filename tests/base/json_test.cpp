#include "base/error.h"
#include "base/json.h"

#include <gmock/gmock.h>

namespace dori {
namespace {

TEST(Json, ReadsItsLenientDialectAndWritesCompactAscii)
{
    const std::pair<xstring, xstring> cases[] = {
        {u" {\r\n} trailing", u"{ }"},
        {uR"({"a" x: 0x1F "a":010,, "b":[-5 1.5e3 2.0 1-2,], "c":{"d":[]}, "e":true "f":null,})",
         uR"({"a":31,"a":8,"b":[-5,1500.0,2.0,1.0],"c":{"d":[ ]},"e":true,"f":null})"},
        {uR"({"k\\":"v\\","q":"\"\u00e9\u00G1\q\u0000\u12"})", uR"({"k\\":"v\\","q":"\"\u00e9u00G1q"})"},
        {u"{\"s\":\"/\x01\x7F\n\U0001F511\"}", uR"({"s":"\/\u0001\u007f\n\ud83d\udd11"})"},
    };
    for (const auto& [text, compact] : cases)
        EXPECT_EQ(json_object(text).to_string(), compact);
    EXPECT_EQ(json_object(uR"({"a":[1,2]})").to_string(2), u"{\n  \"a\": [ 1, 2 ]\n }");
}

TEST(Json, NamesWhatIsWrong)
{
    const std::pair<xstring, const char*> cases[] = {
        {u"", "must be '{'"},
        {u"<html>%s", "must be '{').\n<html>%s"},
        {u"{\"a\":1 ", "'}' not found"},
        {u"{a:1}", "name must start with"},
        {u"{\"a\\\"", "invalid element name"},
        {u"{\"a\" 1}", "No ':' separator"},
        {u"{\"a\": ", "unrecognized value"},
        {u"{\"a\":[,1]}", "unrecognized value"},
        {u"{\"a\":[1 ", "']' not found"},
        {u"{\"a\":\"x\\", "invalid string value"},
        {u"{\"a\":0x}", "invalid hexadecimal value"},
        {u"{\"a\":12", "invalid numeric value"},
        {u"{\"a\":" + xstring(100000, u'['), "nested too deeply"},
    };
    for (const auto& entry : cases)
        EXPECT_THAT([&] { json_object parsed(entry.first); },
                    testing::ThrowsMessage<app_error>(testing::HasSubstr(entry.second)));

    const json_object object(uR"({"a":1,"a":"x"})");
    EXPECT_THROW(object.get_element(u"A"), app_error);
    EXPECT_THROW(object.get_element(u"a").as_string(), app_error);
}

} // namespace
} // namespace dori
