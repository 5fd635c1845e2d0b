#include "platform/terminal.h"

#include "platform/descriptor.h"
#include "support/core/forked.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <utmp.h>

namespace platform {
namespace {

class Terminal : public testing::Test {
protected:
    void SetUp() override
    {
        int master = -1;
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        keyboard = Descriptor(master);
        terminal = Descriptor(slave);
    }

    /// Exits with 0 when "secret" is typed, or with the error.
    int ask() const
    {
        std::signal(SIGINT, SIG_DFL);
        login_tty(terminal.get());
        char line[8];
        const auto length = ReadTerminalLine("Key: ", Echo::Off, line);
        return length ? std::string_view(line, *length) != "secret" : length.error();
    }

    std::string screen_up_to(std::string_view end) const
    {
        std::string shown;
        char letter = 0;
        while (!shown.ends_with(end) && WaitReadable({keyboard.get()}, 60'000) &&
               read(keyboard.get(), &letter, 1) == 1)
            shown += letter;
        return shown;
    }

    Descriptor keyboard;
    Descriptor terminal;
};

TEST_F(Terminal, NothingTypedIsShownAndTheEchoAlwaysComesBack)
{
    const std::pair<std::string_view, int> cases[] = {
        {"secret\n", 0}, {"far too long\n", EMSGSIZE}, {"\x04", ECANCELED}, {"sec\x03", 128 + SIGINT}};
    for (const auto& [typed, outcome] : cases) {
        SetUp();
        test::Forked asker([&] { return ask(); });
        ASSERT_EQ(screen_up_to("Key: "), "Key: ");
        ASSERT_EQ(write(keyboard.get(), typed.data(), typed.size()), std::ssize(typed));
        EXPECT_EQ(screen_up_to("\n"), "\r\n");
        EXPECT_EQ(asker.wait(), outcome);

        termios mode = {};
        ASSERT_EQ(tcgetattr(terminal.get(), &mode), 0);
        EXPECT_TRUE(mode.c_lflag & ECHO) << typed;
    }
}

TEST_F(Terminal, WithNobodyToAskAQuestionFailsAtOnce)
{
    test::Forked asker([] {
        setsid();
        char line[8];
        return HasTerminal() ? 0 : ReadTerminalLine("Key: ", Echo::Off, line).error();
    });
    EXPECT_EQ(asker.wait(), ENXIO);
}

} // namespace
} // namespace platform
