#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/thread.h"
#include "platform/broadcast.h"
#include "platform/io_faults.h"
#include "settings_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dori {
namespace {

using platform::FaultEffect;
using platform::Io;
using platform::IoFault;
using testing::ElementsAre;
using testing::IsEmpty;
using SettingsStore = SettingsFixture;

pid_t InChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    try {
        body();
        _exit(0);
    } catch (...) {
        _exit(1);
    }
}

int StatusOf(pid_t child)
{
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

unsigned ModeOf(const std::string& path)
{
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST_F(SettingsStore, AWriteTouchesOnlyThePrivateUserFile)
{
    test::WriteFile(forced_file_, FileWith(3));
    xsettings(u"App").set_integer_value(u"N", 1);

    EXPECT_EQ(xsettings(u"App", SETTINGS_LAYER::Forced).get_integer_value(u"N"), 3);
    EXPECT_FALSE(xsettings(u"App", SETTINGS_LAYER::Default).value_exists(u"N"));
    EXPECT_THAT(test::Snapshot(root_.path()),
                ElementsAre(testing::Key("forced"), testing::Pair("forced/App.xml", FileWith(3)),
                            testing::Key("user"), testing::Key("user/App.xml")));
    EXPECT_EQ(ModeOf(user_file_), 0600u);
    EXPECT_EQ(ModeOf(root_ / "user"), 0700u);
    EXPECT_EQ(ErrorOf([&] { SetSettingsDir(xstring::from_native(user_file_), SETTINGS_LAYER::User); }),
              "SetSettingsDir : Not a directory.\n" + user_file_);
}

TEST_F(SettingsStore, ConcurrentWritersLoseNothingAndAListenerSeesThem)
{
    constexpr int kRounds = 15;
    const auto write = [](const char16_t* writer) {
        xsettings settings(u"App");
        for (int round = 0; round < kRounds; ++round)
            settings.set_integer_value(Format(u"%s %i", writer, round), round);
    };
    const xsettings settings(u"App");
    const auto listener = platform::BroadcastListener::open(GetSettingsChangedMessage());
    ASSERT_TRUE(listener);

    const pid_t first = InChild([&] { write(u"first"); });
    const pid_t second = InChild([&] {
        function_thread other([&](thread&) { write(u"thread"); });
        other.start();
        write(u"second");
    });
    ASSERT_EQ(StatusOf(first), 0);
    ASSERT_EQ(StatusOf(second), 0);

    EXPECT_FALSE(settings.value_exists(u"first 0"));
    while (const auto message = listener->receive())
        OnSettingsChanged(message->bytes);
    for (const char16_t* writer : {u"first", u"second", u"thread"}) {
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(settings.find_integer_value(Format(u"%s %i", writer, round)), round);
    }
}

TEST_F(SettingsStore, OnlyAForeignMessageForThatFileReloads)
{
    const auto listener = platform::BroadcastListener::open(GetSettingsChangedMessage());
    xsettings settings(u"App");
    settings.set_integer_value(u"N", 1);
    const auto message = listener->receive();
    ASSERT_TRUE(message);
    ByteReader payload(message->bytes);
    const std::uint32_t stamp = payload.u32();
    const std::uint32_t id = payload.u32();
    EXPECT_EQ(id, Crc32(xstring(u"USER_app").utf16le()));

    test::WriteFile(user_file_, FileWith(2));
    OnSettingsChanged(stamp, id);
    OnSettingsChanged(stamp & ~3u, id);
    OnSettingsChanged(stamp + 4, id + 1);
    EXPECT_EQ(settings.get_integer_value(u"N"), 1);
    OnSettingsChanged(stamp + 4, id);
    EXPECT_EQ(settings.get_integer_value(u"N"), 2);
}

TEST_F(SettingsStore, AKilledOrFailedSaveLeavesTheOldFileOrTheNew)
{
    for (const FaultEffect effect : {FaultEffect::Kill, FaultEffect::FailFromThenOn}) {
        int call = 0;
        int status = 0;
        do {
            DiscardSettings();
            test::WriteFile(user_file_, FileWith(1));
            ++call;
            status = StatusOf(InChild([&] {
                const IoFault fault(Io::Changes, call, effect, ENOSPC);
                xsettings(u"App").set_integer_value(u"N", 2);
            }));
            const auto value = xsettings(u"App").find_integer_value(u"N");
            ASSERT_TRUE(value == 2 || (value == 1 && status != 0)) << call;
        } while (status != 0 && call < 100);
        EXPECT_EQ(status, 0);
        EXPECT_GT(call, 3);
    }
}

TEST_F(SettingsStore, TheModeDecidesAboutAGarbledUserFileWhichIsNeverLost)
{
    using enum SettingsLoadErrorMode;
    const struct {
        SettingsLoadErrorMode mode;
        bool throws, stays, reported;
    } cases[] = {{Throw, true, true, false},
                 {SetAsideAndThrow, true, false, false},
                 {ReportAndSetAside, false, false, true},
                 {SetAsideSilently, false, false, false}};
    const std::string kept_as[] = {user_file_ + ".bad", user_file_ + " (2).bad", user_file_ + " (3).bad"};
    int set_aside = 0;
    for (const auto& expected : cases) {
        SCOPED_TRACE(static_cast<int>(expected.mode));
        DiscardSettings();
        reports_.clear();
        SetSettingsLoadErrorMode(expected.mode);
        test::WriteFile(user_file_, "<Garbled/>");
        const std::string error = ErrorOf([] { xsettings first(u"App"), second(u"App"); });
        EXPECT_EQ(error != "no error", expected.throws);
        EXPECT_EQ(test::Exists(user_file_), expected.stays);
        EXPECT_EQ(reports_.size(), expected.reported ? 1u : 0u);
        if (expected.stays)
            continue;
        // Each damaged file gets a name of its own, and whoever is told learns where it went.
        const std::string& kept = kept_as[set_aside++];
        EXPECT_EQ(test::ReadFile(kept), "<Garbled/>");
        if (expected.throws || expected.reported) {
            EXPECT_THAT(expected.throws ? error : reports_.at(0), testing::EndsWith("\n" + kept));
        }
    }
}

TEST_F(SettingsStore, AGarbledForcedFileIsReportedOnceAndKept)
{
    test::WriteFile(forced_file_, "<Garbled/>");
    xsettings forced(u"App", SETTINGS_LAYER::Forced);
    ReloadAllSettings();
    EXPECT_FALSE(xsettings(u"App", SETTINGS_LAYER::Forced).value_exists(u"N"));
    EXPECT_THAT(reports_, ElementsAre("Settings File Loader: Not a settings file.\n" + forced_file_));
    EXPECT_EQ(test::ReadFile(forced_file_), "<Garbled/>");
}

TEST_F(SettingsStore, TheReporterMayUseTheSettings)
{
    test::WriteFile(user_file_, "<Garbled/>");
    SetSettingsErrorReporter(
        [](const xstring&, const xstring&) { xsettings(u"App").set_integer_value(u"N", 1); });
    EXPECT_EQ(xsettings(u"App").get_integer_value(u"N"), 1);
}

TEST_F(SettingsStore, AnUnreadableFileIsNeitherDeletedNorOverwritten)
{
    const auto fail_reads = [](Io kind) { return kind == Io::Read ? EIO : 0; };
    test::WriteFile(user_file_, FileWith(1));
    {
        const platform::IoHook hook(fail_reads);
        EXPECT_THROW(xsettings(u"App"), win_error);
    }
    xsettings settings(u"App");
    {
        const platform::IoHook hook(fail_reads);
        EXPECT_THROW(settings.set_integer_value(u"N", 2), win_error);
    }
    EXPECT_EQ(test::ReadFile(user_file_), FileWith(1));
}

TEST_F(SettingsStore, ValuesInMemoryOutliveADamagedOrDeletedFile)
{
    xsettings settings(u"App");
    settings.set_integer_value(u"N", 1);

    test::WriteFile(user_file_, "<Garbled/>");
    EXPECT_THROW(ReloadAllSettings(), app_error);
    EXPECT_EQ(test::ReadFile(user_file_), "<Garbled/>");
    settings.set_integer_value(u"M", 2);

    unlink(user_file_.c_str());
    ASSERT_EQ(rmdir((root_ / "user").c_str()), 0);
    ReloadAllSettings();
    settings.set_integer_value(u"M", 3);

    DiscardSettings();
    EXPECT_EQ(xsettings(u"App").get_integer_value(u"N"), 1);
    EXPECT_THAT(reports_, IsEmpty());
}

} // namespace
} // namespace dori
