#include "settings_fixture.h"

#include <unistd.h>

namespace dori {
namespace {

using SettingsHandle = SettingsFixture;

TEST_F(SettingsHandle, PathsAreRelativeAndTidied)
{
    xsettings settings(u"App");
    settings.create(u" Main   Window\\\\Size\\");
    settings.set_integer_value(u"  Full   width ", 640);

    xsettings other(u"APP");
    EXPECT_FALSE(other.open(u"Main Window \\ Size"));
    EXPECT_FALSE(other.open(u"Main Window\\Missing"));
    EXPECT_TRUE(other.open(u"main window"));
    EXPECT_TRUE(other.open(u"\\size"));
    EXPECT_EQ(other.get_integer_value(u"full width"), 640);

    other.delete_value(u"Full   width");
    EXPECT_TRUE(settings.value_exists(u"Full   width"));
    other.delete_value(u"FULL WIDTH");
    EXPECT_FALSE(settings.value_exists(u"Full width"));
}

TEST_F(SettingsHandle, SavesOnlyWhatChangesOrAsksTo)
{
    xsettings settings(u"App");
    settings.create(u"a\\b");
    settings.open_root_node();
    settings.set_boolean_value(u"Flag", true);
    const auto saves = [&](const std::function<void()>& action) {
        unlink(user_file_.c_str());
        ErrorOf(action);
        settings.open_root_node();
        return test::Exists(user_file_);
    };
    EXPECT_FALSE(saves([&] { settings.create(u"A\\B"); }));
    EXPECT_FALSE(saves([&] { settings.delete_subnode(u"\\\\"); }));
    EXPECT_FALSE(saves([&] { settings.set_integer_value(u"Flag", 1); }));
    EXPECT_TRUE(saves([&] { settings.set_boolean_value(u"Flag", true); }));
    EXPECT_TRUE(saves([&] { settings.delete_subnode(u"a\\missing"); }));
    EXPECT_TRUE(settings.subnode_exists(u"a\\b"));
}

TEST_F(SettingsHandle, ErrorsNameTheOperation)
{
    xsettings settings(u"App");
    settings.set_boolean_value(u"Flag", true);
    EXPECT_EQ(settings.find_integer_value(u"Flag"), std::nullopt);
    EXPECT_EQ(settings.find_string_value(u"None"), std::nullopt);

    EXPECT_EQ(ErrorOf([&] { settings.get_integer_value(u" Flag"); }),
              "xsettings::get_integer_value : Value \"Flag\" is not an integer value.");
    EXPECT_EQ(ErrorOf([&] { settings.set_binary_value(u"Flag", {}); }),
              "xsettings::set_binary_value : Value \"Flag\" is not a binary value.");
    EXPECT_EQ(ErrorOf([&] { settings.get_string_value(u"None"); }),
              "xsettings::get_value_pointer : Attempt to query non-existent value \"None\".");
    EXPECT_EQ(ErrorOf([&] { settings.delete_subnode(u"a\\b"); }),
              "xsettings::delete_subnode : Attempt to delete non-existent node.");
    DiscardSettings();
    EXPECT_EQ(ErrorOf([&] { settings.open(u"a"); }), "xsettings::open : Settings file has been discarded.");
}

TEST_F(SettingsHandle, SurvivesTheDeletionOfItsNode)
{
    xsettings inside(u"App");
    inside.create(u"a\\b");
    inside.set_integer_value(u"Old", 1);
    xsettings outside(u"App");
    outside.delete_subnode(u"a");

    EXPECT_FALSE(inside.value_exists(u"Old"));
    inside.set_integer_value(u"New", 2);
    EXPECT_TRUE(outside.subnode_exists(u"a\\b"));

    test::WriteFile(user_file_, FileWith(3));
    ReloadAllSettings();
    EXPECT_EQ(outside.get_integer_value(u"N"), 3);
    EXPECT_THAT(test::ReadFile(user_file_), testing::HasSubstr("<Node Name=\"b\">"));
}

} // namespace
} // namespace dori
