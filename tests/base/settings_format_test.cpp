#include "settings_fixture.h"

namespace dori {
namespace {

using SettingsFormat = SettingsFixture;

TEST_F(SettingsFormat, IsWrittenByteForByteAndReadBack)
{
    {
        xsettings settings(u"App");
        settings.set_boolean_value(u"Enabled", true);
        settings.set_integer_value(u"count", -5);
        settings.create(u"Window");
        settings.set_string_value(u"<\"Title'>", u"a &lt; \u00E9\n\xDC80 ");
        settings.set_binary_value(u"_none", {});
        settings.set_binary_value(u"60", xdatablock(60));
        settings.set_binary_value(u"61", xdatablock(61));
        settings.create(u"Empty");
    }
    const std::string line(80, 'A');
    EXPECT_EQ(test::ReadFile(user_file_), "\xEF\xBB\xBF<DoriSettings>\r\n"
                                          "    <IntegerValue Name=\"count\" Value=\"-5\"/>\r\n"
                                          "    <BooleanValue Name=\"Enabled\" Value=\"Yes\"/>\r\n"
                                          "    <Node Name=\"Window\">\r\n"
                                          "        <BinaryValue Name=\"60\">" +
                                              line +
                                              "</BinaryValue>\r\n"
                                              "        <BinaryValue Name=\"61\">\r\n"
                                              "            " +
                                              line +
                                              "\r\n"
                                              "            AA==\r\n"
                                              "        </BinaryValue>\r\n"
                                              "        <StringValue Name=\"&lt;&quot;Title&apos;&gt;\">a "
                                              "&amp;lt; \xC3\xA9\r\n\x80 </StringValue>\r\n"
                                              "        <BinaryValue Name=\"_none\"></BinaryValue>\r\n"
                                              "        <Node Name=\"Empty\">\r\n"
                                              "        </Node>\r\n"
                                              "    </Node>\r\n"
                                              "</DoriSettings>\r\n");

    DiscardSettings();
    xsettings settings(u"App");
    EXPECT_TRUE(settings.get_boolean_value(u"enabled"));
    EXPECT_EQ(settings.get_integer_value(u"Count"), -5);
    ASSERT_TRUE(settings.open(u"Window"));
    EXPECT_EQ(settings.get_string_value(u"<\"Title'>"), u"a &lt; \u00E9 \xDC80");
    EXPECT_EQ(settings.get_binary_value(u"61"), xdatablock(61));
    EXPECT_TRUE(settings.get_binary_value(u"_none").empty());
    EXPECT_TRUE(settings.subnode_exists(u"Empty"));
}

TEST_F(SettingsFormat, AcceptsWhatAPersonMightWrite)
{
    test::WriteFile(user_file_, "<!-- over\ntwo lines -->\n<dorisettings>\n"
                                "<IntegerValue\nname = 'octal'Value=\"010\" />"
                                "<IntegerValue Name='hex' Value=' 0xFFFFFFFF'/>"
                                "<IntegerValue Name='tail' Value skipped='12abc'/>"
                                "<Node Name='twice'/>"
                                "<StringValue Name='twice'>first</StringValue>"
                                "<BooleanValue Name='TWICE' Value='yES'></booleanvalue>"
                                "<StringValue Name='reference'>&#65;</StringValue>"
                                "</DoriSettings> never read <");
    const xsettings settings(u"App");
    ASSERT_THAT(reports_, testing::IsEmpty());
    EXPECT_EQ(settings.get_integer_value(u"octal"), 8);
    EXPECT_EQ(settings.get_integer_value(u"hex"), -1);
    EXPECT_EQ(settings.get_integer_value(u"tail"), 12);
    EXPECT_TRUE(settings.get_boolean_value(u"twice"));
    EXPECT_TRUE(settings.subnode_exists(u"twice"));
    EXPECT_EQ(settings.get_string_value(u"reference"), u"&#65;");
}

TEST_F(SettingsFormat, NamesWhatIsWrong)
{
    const auto inside = [](const std::string& text) { return "<DoriSettings>" + text + "</DoriSettings>"; };
    std::string deep;
    for (int level = 0; level < 100000; ++level)
        deep += "<a>";
    const std::pair<std::string, std::string> cases[] = {
        {"", "Premature EOF parsing XML file."},
        {"<DoriSettings>text", "Premature EOF parsing XML file."},
        {"<DoriSettings", "Premature EOF parsing XML file."},
        {" x<a/>", "Invalid character encountered while expecting XML tag."},
        {"</>", "Invalid XML tag."},
        {"</a/>", "Invalid XML tag </a/>."},
        {"<\na/>", "No tag name found < a/>."},
        {"<a></a b='1'>", "Attributes are not allowed in end tag </a b='1'>."},
        {"<a b='1' B='2'/>", "Duplicate attributes <a b='1' B='2'/>."},
        {"<?xml version='1.0'?>", "No attribute value found <?xml version='1.0'?>."},
        {"<a b=1/>", "Invalid attribute value <a b=1/>."},
        {"<a b='>'/>", "Invalid attribute value <a b='>."},
        {"</a>", "Unexpected end tag </a>."},
        {"<a b='1'></c>", "Unexpected end tag <a b='1'>."},
        {deep, "XML elements are nested too deeply."},
        {"<a/>", "Not a settings file."},
        {"<DoriSettings a='1'/>", "Root node can't have attributes."},
        {inside("text"), "Settings file node can't have content."},
        {inside("<Node Name='a'>text</Node>"), "Settings file node can't have content."},
        {inside("<Node/>"), "Invalid number of node attributes (must be node name only)."},
        {inside("<Node Title='a'/>"), "Node name attribute not found."},
        {inside("<!--note-->"), "Invalid value tag \"\"."},
        {inside("<StringValue Name='a' Value='b'/>"), "Invalid number of value attributes."},
        {inside("<IntegerValue Name='a' Value='1'>2</IntegerValue>"),
         "Boolean or integer values can't have content."},
        {inside("<BooleanValue Name='a' Default='No'/>"), "Value attribute not found."},
        {inside("<BooleanValue Value='No' Default='No'/>"), "Value name attribute not found."},
        {inside("<BooleanValue Name='a' Value='true'/>"), "Invalid boolean value \"true\"."},
        {inside("<IntegerValue Name='a' Value='abc'/>"), "Invalid integer value \"abc\"."},
    };
    SetSettingsLoadErrorMode(SettingsLoadErrorMode::Throw);
    for (const auto& [text, problem] : cases) {
        test::WriteFile(user_file_, text);
        EXPECT_EQ(ErrorOf([] { xsettings(u"App"); }), problem + "\n" + user_file_);
    }
}

} // namespace
} // namespace dori
