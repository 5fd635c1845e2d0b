#include "platform/runtime_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string DisplayOf(const std::string& variable)
{
    setenv("DISPLAY", variable.c_str(), 1);
    return SessionDisplay();
}

TEST(SessionDisplay, HasOneSpellingForEachServer)
{
    unsetenv("WAYLAND_DISPLAY");
    char name[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    std::string shouted = name;
    for (char& letter : shouted)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));

    for (const std::string& same :
         std::vector<std::string>{":110", ":110.0", ":110.2", ":0110", "unix:110", "unix:110.1", "unix/:110",
                                  std::string(name) + ":110", shouted + ":110.0"})
        EXPECT_EQ(DisplayOf(same), ":110") << same;
    EXPECT_EQ(DisplayOf(":0.0"), ":0");
    // Through TCP, which is how a remote login forwards a server of another machine.
    for (const char* other : {":11", ":1100", "unix:111", "localhost:110", "other.example:110"})
        EXPECT_NE(DisplayOf(other), ":110") << other;
    EXPECT_EQ(DisplayOf("other.example:110.0"), "other.example:110");
    EXPECT_EQ(DisplayOf(""), "");

    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(DisplayOf(":110"), "wayland:wayland-0");
}

} // namespace
} // namespace platform
