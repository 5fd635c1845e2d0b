#include "base/path.h"
#include "keys/server/client.h"
#include "support/core/process.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

namespace velkarn::passwords {
namespace {

class KeyServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseQuickKeys();
        {
            DatabaseFile file(GetDatabasePath(), test::PasswordKey());
            file.Create();
            file.Change([](KeyDatabase& keys) {
                test::AddPassword(keys, u"my key");
                test::AddPassword(keys, u"reader", ITEM_CAN_DECRYPT);
                test::AddPassword(keys, u"boss", ITEM_MASTER | ITEM_CAN_DECRYPT);
            });
            file.Save();
        }
        test::WriteFile(folder / "plain.txt", "plain");
        cellarin.emplace(kStart, kOffscreen);
        ASSERT_TRUE(test::Eventually([] { return test::Exists(key_server::AuthorizerPath()); }))
            << cellarin->output();
    }

    int Encrypt(const std::string& key_name)
    {
        return test::RunCommand(
                   {consolan, "-E", "-I", folder / "plain.txt", "-O", folder / "box.edc", "-Kh", key_name})
            .exit_code;
    }

    bool Decrypts(std::vector<std::string> key = {})
    {
        const test::TempDir out;
        key.insert(key.begin(), {consolan, "-D", folder / "box.edc", "-T", out.path()});
        return test::RunCommand(key).exit_code == 0 && test::ReadFile(out / "plain.txt") == "plain";
    }

    const std::vector<std::string> kStart = {test::ProgramPath("Cellarin"), "/q", "/P", test::kPassword};
    const test::Launch kOffscreen = {.environment = {"QT_QPA_PLATFORM=offscreen"}};
    test::TempDir folder;
    std::string consolan = test::ProgramPath("Consolan");
    std::optional<test::Process> cellarin;
};

TEST_F(KeyServerTest, ServesByNameAndByMatchForAsLongAsItRuns)
{
    EXPECT_THAT(test::ReadFile("/proc/" + std::to_string(cellarin->pid()) + "/cmdline"),
                Not(testing::HasSubstr(test::kPassword)));
    EXPECT_EQ(test::RunCommand(kStart, kOffscreen).exit_code, 0) << "a second start hands over and ends";
    EXPECT_EQ(test::RunCommand({kStart[0], "/x"}, kOffscreen).exit_code, 0) << "whatever its arguments";
    EXPECT_EQ(Encrypt("reader"), 1);
    EXPECT_EQ(Encrypt("unknown"), 1);
    ASSERT_EQ(Encrypt("my key"), 0);
    EXPECT_TRUE(Decrypts());

    cellarin->signal(SIGTERM);
    EXPECT_EQ(cellarin->wait().exit_code, 0);
    EXPECT_FALSE(Decrypts());
    EXPECT_TRUE(Decrypts({"-P", "my key secret"}));
    EXPECT_TRUE(Decrypts({"-P", "boss secret"}));
}

TEST_F(KeyServerTest, TheDatabaseIsNeverShreddedIntoAContainerThatItsKeyOpens)
{
    const std::string data = ParentDir(GetDatabasePath().path).native();
    test::WriteFile(data + "/letter.txt", "plain");
    const test::Outcome outcome =
        test::RunCommand({consolan, "-E", "-I", data, "-O", folder / "box.edc", "-Kh", "my key", "-S", "1"});
    EXPECT_THAT(test::Snapshot(data), testing::ElementsAre(testing::Key("Passwords.edb")));
    EXPECT_THAT(outcome.output, Not(testing::HasSubstr("in use"))) << "only Cellarin's lock has saved it";
}

TEST_F(KeyServerTest, StrangersGetNothingAndDisturbNobody)
{
    for (const std::size_t size : {15, 17, 16})
        EXPECT_TRUE(platform::SendDatagram(key_server::AuthorizerPath(), Bytes(size, 1)));
    ASSERT_EQ(Encrypt("my key"), 0);

    ASSERT_EQ(
        test::RunCommand({"cp", "-r", consolan, test::ProgramPath("Localization"), folder.path()}).exit_code,
        0);
    consolan = folder / "Consolan";
    EXPECT_FALSE(Decrypts());
    EXPECT_TRUE(Decrypts({"-P", "my key secret"})) << "the copy itself works";
}

} // namespace
} // namespace velkarn::passwords
