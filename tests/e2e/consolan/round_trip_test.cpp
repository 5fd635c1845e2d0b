#include "consolan_fixture.h"
#include "suite/folders.h"

#include "engines/engines.h"
#include "keys/key_file.h"
#include "suite/options.h"
#include "support/keys/stand_in_yubikey.h"

#include <filesystem>
#include <unistd.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr off_t kHoleSize = 16 << 20;

class RoundTrip : public ConsolanTest {
protected:
    void MakeAwkwardTree() const
    {
        for (const char* name :
             {"a.txt", "A.txt", "st*r", "back\\slash", "line\nbreak", "\xff\xfe", ".hidden"})
            Write(std::string("dir/") + name, name);
        Write("dir/empty", "");
        Write("dir/sub/large", Noise(3'000'000));
        Write("dir/sparse", "start");
        ASSERT_EQ(truncate(At("dir/sparse").c_str(), kHoleSize), 0);
        MakeDirs(At("dir/nothing here"));
        std::filesystem::create_symlink("sub", At("dir/link"));
        std::filesystem::create_symlink("/no/such/file", At("dir/dangling"));
        chmod(At("dir/a.txt").c_str(), 0400);
        chmod(At("dir/sub").c_str(), 0750);
    }

    Tree Exactly(std::string_view name) const { return Snapshot(At(name), Compare::ContentsModesAndTimes); }
};

TEST_F(RoundTrip, AContainerGivesBackEverything)
{
    MakeAwkwardTree();
    ASSERT_TRUE(Succeeds({"/E", "/I", At("dir"), "/O", At("x.edc"), "/P", "pw"}));
    std::filesystem::rename(At("x.edc"), At("renamed"));
    ASSERT_TRUE(Succeeds({"-d", "renamed", "-t", "out/deep/", "-p", "pw"}));
    EXPECT_EQ(Exactly("out/deep/dir"), Exactly("dir"));

    struct stat sparse {};
    ASSERT_EQ(stat(At("out/deep/dir/sparse").c_str(), &sparse), 0);
    EXPECT_LT(sparse.st_blocks * 512, kHoleSize / 2);
}

TEST_F(RoundTrip, ABackupIsRestoredToAFolderAndInPlace)
{
    MakeAwkwardTree();
    const Tree original = Exactly("dir");
    ASSERT_TRUE(Succeeds({"-C", "serpent", "-B", "-I", "dir/", "-O", "x.ebk", "-P", "pw"}));
    ASSERT_TRUE(Succeeds({"-R", "x.ebk", "-T", "out", "-P", "pw"}));
    EXPECT_EQ(Exactly("out/dir"), original);

    std::filesystem::remove_all(At("dir"));
    ASSERT_TRUE(Succeeds({"-R", "x.ebk", "-P", "pw"}));
    EXPECT_EQ(Exactly("dir"), original);
}

TEST_F(RoundTrip, ThePasswordIsAskedForAndNotEchoed)
{
    Write("a", "text");
    Process encrypt = Start({"-E", "-I", "a", "-O", "x.edc"});
    encrypt.answer("assword", "open sesame");
    encrypt.answer("assword", "open sesame");
    const Outcome encrypted = encrypt.wait();
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
    EXPECT_THAT(encrypted.output, Not(HasSubstr("sesame")));

    Process decrypt = Start({"-D", "x.edc", "-T", "asked"});
    decrypt.answer("assword", "open sesame");
    EXPECT_EQ(decrypt.wait().exit_code, 0);
    EXPECT_TRUE(Succeeds({"-D", "x.edc", "-T", "given", "-P", " open \t sesame "}));
    EXPECT_EQ(Files("asked"), (Tree{{"a", "text"}}));
}

TEST_F(RoundTrip, AKeyAndAPasswordAreBothNeeded)
{
    Write("a", "text");
    velkarn::RegisterEngines();
    velkarn::CreateKeyFile(At("key.kf").c_str());
    Write("keys.csv", YubikeyLogLine(YubikeySecret()));
    for (const auto& [name, file] : {std::pair{"-K", "key.kf"}, {"-Kd", "keys.csv"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Succeeds({"-E", "-I", "a", "-Or", "x.edc", name, file, "-P", "pw"}));
        EXPECT_EQ(Consolan({"-D", "x.edc", "-T", "out", "-Y", name, file}).exit_code, 1);
        EXPECT_EQ(Consolan({"-D", "x.edc", "-T", "out", "-Y", "-P", "pw"}).exit_code, 1);
        EXPECT_TRUE(Succeeds({"-D", "x.edc", "-T", "out", "-Y", "-P", "pw", name, file}));
    }
}

TEST_F(RoundTrip, TheDefaultKeyFileOpensAFileUnattendedWithoutTheDriveScan)
{
    using velkarn::BooleanOption;
    Write("a", "text");
    velkarn::RegisterEngines();
    velkarn::CreateKeyFile(At("key.kf").c_str());
    ASSERT_TRUE(Succeeds({"-E", "-I", "a", "-O", "x.edc", "-K", "key.kf"}));
    velkarn::SetStringOption(velkarn::StringOption::DefaultKeyFile,
                             velkarn::xstring::from_native(At("key.kf")));
    velkarn::SetBooleanOption(BooleanOption::EnableDriveScan, false);

    EXPECT_TRUE(FailsWith("CONSOLAN.ERR_LOCAL_SYSTEM", {"-D", "x.edc", "-T", "out"}));
    velkarn::SetBooleanOption(BooleanOption::EnableDefaultKey, true);
    EXPECT_TRUE(Succeeds({"-D", "x.edc", "-T", "out"}));
    EXPECT_EQ(Files("out"), (Tree{{"a", "text"}}));
}

TEST_F(RoundTrip, PatternsAndListFilesNameEachInputOnce)
{
    for (const char* name : {"a.txt", "A.txt", "b.doc", "c.doc", "x*", "xy", "left out"})
        Write(name, name);
    Write("list", "  b.doc \r\n\nx*\na.txt\n");
    ASSERT_TRUE(Succeeds({"-E", "-I", "*.txt", "./b.doc", "-L", "list", "-O", "x.edc", "-P", "pw"}));
    EXPECT_EQ(Contents("x.edc"),
              (Tree{{"a.txt", "a.txt"}, {"A.txt", "A.txt"}, {"b.doc", "b.doc"}, {"x*", "x*"}}));
}

TEST_F(RoundTrip, AListIsReadAsTextWhateverZeroBytesItHolds)
{
    Write("a.txt", "a");
    Write("b.txt", "b");
    // Unmarked UTF-16, in both byte orders.
    Write("le", std::string("a\0.\0t\0x\0t\0\n\0", 12));
    Write("be", std::string("\0b\0.\0t\0x\0t\0\n", 12));
    ASSERT_TRUE(Succeeds({"-E", "-L", "le", "be", "-O", "x.edc", "-P", "pw"}));
    EXPECT_EQ(Contents("x.edc"), (Tree{{"a.txt", "a"}, {"b.txt", "b"}}));

    // A stray zero makes no UTF-16 of a list; its line is named, and nothing is stored. A file that is no
    // list at all (zero bytes, one endless line) is refused at its first line.
    const struct {
        std::string list;
        const char* key;
        unsigned line;
    } bad_lists[] = {
        {std::string("a.txt\n\0\nb.txt\n", 14), "CONSOLAN.ERR_ZERO_IN_LIST", 2},
        {std::string("a.txt\r\nb.t\0xt", 13), "CONSOLAN.ERR_ZERO_IN_LIST", 2},
        {std::string(4 << 20, '\0'), "CONSOLAN.ERR_ZERO_IN_LIST", 1},
        {std::string(4 << 20, 'a'), "CONSOLAN.ERR_LONG_LINE_IN_LIST", 1},
    };
    for (const auto& [list, key, line] : bad_lists) {
        Write("list", list);
        const Outcome outcome = Consolan({"-E", "-L", "list", "-O", "y.edc", "-P", "pw"});
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_THAT(outcome.output, HasSubstr(velkarn::GetMessageText(key, line, u"list").native()));
        EXPECT_FALSE(Exists(At("y.edc")));
    }
}

TEST_F(RoundTrip, ADamagedSettingsFileIsKeptAsideAndTheRunGoesOn)
{
    const std::string settings = velkarn::GetSettingsDir(velkarn::OptionLayer::User).native() + "General.xml";
    const std::string truncated = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<Settings>\r\n<Node Name=\"Cip";
    WriteFile(settings, truncated);
    Write("a", "a");
    const Outcome outcome = Consolan({"-E", "-I", "a", "-O", "x.edc", "-P", "pw"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(settings + ".bad"));
    EXPECT_EQ(ReadFile(settings + ".bad"), truncated);
    EXPECT_EQ(Contents("x.edc"), (Tree{{"a", "a"}}));
}

TEST_F(RoundTrip, AnUpdateAddsFilesAndVerifiesEverySegment)
{
    Write("a", Noise(100'000));
    Write("b", "b");
    ASSERT_TRUE(Succeeds({"-E", "-I", "a", "-Ou", "x.edc", "-P", "pw"}));
    ASSERT_TRUE(Succeeds({"-E", "-I", "b", "-Ou", "x.edc", "-P", "pw"}));
    EXPECT_EQ(Contents("x.edc").size(), 2u);

    FlipByte(At("x.edc"), 50'000);
    EXPECT_TRUE(
        FailsWith("ERR.DATA_AREA_CORRUPTED", {"-E", "-I", "b", "-Ou", "x.edc", "-Y", "-S", "1", "-P", "pw"}));
    EXPECT_TRUE(Exists(At("b")));
    EXPECT_EQ(Consolan({"-D", "x.edc", "-T", "out", "-P", "pw"}).exit_code, 1);
    EXPECT_FALSE(Exists(At("out/a")));
}

} // namespace
} // namespace test
