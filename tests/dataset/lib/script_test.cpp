#include "base/error.h"
#include "base/file_system.h"
#include "dataset/lib/script.h"
#include "suite/catalogue.h"
#include "suite/folders.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

namespace velkarn::dslib {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

class ScriptTest : public testing::Test {
protected:
    BackupScript Read(std::string_view text)
    {
        test::WriteFile(native, text);
        return ReadBackupScript(path);
    }

    test::TempDir folder;
    std::string native = folder / "job.bk";
    xstring path = test::Path(native);
};

TEST_F(ScriptTest, ALooseScriptIsWrittenBackInItsCanonicalForm)
{
    BackupScript script =
        Read("excludemask = .TMP\r  password=  a   b=c  \n\nCheckFiles=/data/A/\r\n"
             "IncludePath=/\nCheckPath=/data/a\nExcludePath=/data/a/\nKeyFile=/k.kf\n"
             "IncludeMask=report\nExcludeMask=*.tmp\nTargetDir=/my  backups\nshredafter=YES\n"
             "Naming=date\nNameCoflictResolve=Update\nProcessErrors=AskUser\nIncludeFiles=/\xFF");
    EXPECT_EQ(GetFileStatus(path).mode & 077, 044U);
    WriteBackupScript(path, script.job, script.selection);
    EXPECT_EQ(test::ReadFile(native).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_THAT(
        test::ReadFile(native).substr(3),
        testing::StartsWith("TargetDir=/my  backups\r\nKeyFile=/k.kf\r\nPassword=a b=c\r\nShredAfter=Yes\r\n"
                            "Naming=Date\r\nNameCoflictResolve=Update\r\nProcessErrors=AskUser\r\n\r\n"
                            "IncludePath=/\r\nCheckFiles=/data/A\r\nCheckPath=/data/a\r\nIncludeFiles=/"));
    EXPECT_THAT(test::ReadFile(native),
                testing::EndsWith("\r\n\r\nIncludeMask=report.*\r\n\r\nExcludeMask=*.TMP\r\n"));
    EXPECT_EQ(GetFileStatus(path).mode, 0600U) << "the password is in the clear";
    EXPECT_EQ(ReadBackupScript(path).selection, script.selection);
}

TEST_F(ScriptTest, APathNamedTwiceInAnySpellingKeepsItsFirstLine)
{
    for (const char* lines :
         {"ExcludePath=/data//a/\nCheckPath=/data/a", "ExcludePath=/data/./a\nCheckPath=/data/a/",
          "ExcludePath=/data/a\nCheckPath=//data/a//", "ExcludePath=/data/b/../a\nCheckPath=/data/a"})
        EXPECT_EQ(Read(lines).selection.actions, (ActionMap{{u"/data/a", action::exclude_path}})) << lines;
    EXPECT_EQ(Read("IncludePath=d/./e//\nExcludePath=d//e").selection.actions,
              (ActionMap{{u"d/e", action::include_path}}));
}

TEST_F(ScriptTest, EveryKindOfKeySurvivesARoundTrip)
{
    using enum key_kind;
    for (const auto& [lines, kind] : {std::pair{"", none},
                                      {"Password=p", password},
                                      {"KeyFile=k", key_file},
                                      {"Password=p\nKeyFile=k", protected_key},
                                      {"Yubikey=", yubikey},
                                      {"Yubikey=list.csv\nPassword=p", yubikey_password},
                                      {"Handle=h", handle}}) {
        BackupScript script = Read(lines);
        EXPECT_EQ(script.job.key_kind, kind) << lines;
        WriteBackupScript(path, script.job, {});
        EXPECT_EQ(ReadBackupScript(path).job, script.job) << lines;
    }
}

TEST_F(ScriptTest, TheTargetDecidesTheDefaults)
{
    EXPECT_EQ(Read("").job, (backup_job{.path = path, .target_dir = GetBackupTargetDir()}));
    const backup_job upload = Read("TargetDir=Nimbrel\nShredAfter=Yes\nNameCoflictResolve=Update").job;
    EXPECT_FALSE(upload.shred_after);
    EXPECT_EQ(upload.name_conflict, name_conflict::replace);
}

TEST_F(ScriptTest, BadLinesAreNamedWithTheScriptAndTheirNumber)
{
    for (const auto& [text, line, error] :
         {std::tuple{" 100%s ", 1u, "Invalid dataset script command.\n100%s"},
          {"Colour=red", 1u, "Invalid script command \"Colour\""},
          {"Password=a\n\nColour=/red", 3u, "Invalid script mask argument./red"},
          {"ExcludeMask=a/b", 1u, "Invalid script mask argument.a/b"},
          {"naming=Time", 1u, "Naming script command : invalid value \"Time\""},
          {"KeyFile=a\nYubikey=b", 2u, "Yubikey script command : key material may be specified only once."},
          {"Password=a\nPassword=b", 2u,
           "Password script command : key material may be specified only once."},
          {"Password=a\nHandle=b", 2u, "Handle script command : key material may be specified only once."}}) {
        const std::string script = text;
        const std::string named = GetMessageText("DATASET.ERR_IN_SCRIPT", line, path).native();
        EXPECT_THAT([&] { Read(script); }, ThrowsMessage<app_error>(StrEq(named + '\n' + error)));
    }
    test::WriteFile(native, "ShredAfter=No");
    EXPECT_THAT([&] { ReadFilesetScript(path); }, ThrowsMessage<app_error>(HasSubstr("\"ShredAfter\"")));
    const std::string stray_zero("IncludePath=/a\n\nIncludePath=/b\0c\n", 33);
    EXPECT_THAT(
        [&] { Read(stray_zero); },
        ThrowsMessage<app_error>(StrEq(GetMessageText("DATASET.ERR_ZERO_IN_SCRIPT", 3u, path).native())));
    // A file of zero bytes, or of one endless line, is refused at its first line without being read whole.
    for (const auto& [bytes, key] :
         {std::pair{std::string(1 << 20, '\0'), "DATASET.ERR_ZERO_IN_SCRIPT"},
          {"IncludePath=/" + std::string(1 << 20, 'a'), "DATASET.ERR_LONG_LINE_IN_SCRIPT"}})
        EXPECT_THAT([&] { Read(bytes); },
                    ThrowsMessage<app_error>(StrEq(GetMessageText(key, 1u, path).native())));
    // Colons and backslashes are parts of names, and so of masks.
    EXPECT_EQ(Read("IncludeMask=a:b\\c*").selection.include_masks, MaskSet{u"a:b\\c*.*"});
}

TEST_F(ScriptTest, AScriptThatIsNotAllUtf8NamesWhatTheDiskHolds)
{
    // One Latin-1 name makes the whole script read as ANSI; the UTF-8 names must still lead to their folders.
    for (const char* name : {"plain", "caf\xC3\xA9", "lat\xE9"})
        test::MakeDirs(folder / "data/" + name);
    const std::string data = folder / "data";
    const BackupScript script = Read(
        "IncludePath=" + data + "/plain\r\nIncludePath=" + data + "/caf\xC3\xA9\r\nCheckPath=" + data +
        "/lat\xE9\r\nIncludeFiles=" + data + "/caf\xC3\xA9/*.txt\r\nExcludePath=" + data + "/gon\xC3\xA9");
    const auto at = [&](const char* name) { return test::Path(data + '/' + name); };
    EXPECT_EQ(script.selection.actions,
              (ActionMap{{at("plain"), action::include_path},
                         {at("caf\xC3\xA9"), action::include_path},
                         {at("lat\xE9"), action::check_path},
                         {at("caf\xC3\xA9/*.txt"), action::include_files},
                         {test::Path(data) + u"/gon\u00C3\u00A9", action::exclude_path}}))
        << "a name that is nowhere keeps its ANSI reading";
}

TEST_F(ScriptTest, AValueThatWouldReadBackDifferentlyLeavesTheFileAlone)
{
    test::WriteFile(native, "before");
    for (const char16_t* name : {u"/a\nIncludePath=/etc", u"/a\rb", u"/a "})
        EXPECT_THROW(WriteFilesetScript(path, {{{name, action::include_path}}}), generic_error);
    backup_job job{.key_kind = key_kind::password, .password = u" secret"};
    EXPECT_THAT([&] { WriteBackupScript(path, job, {}); },
                ThrowsMessage<generic_error>(testing::Not(HasSubstr("secret"))));
    EXPECT_EQ(test::ReadFile(native), "before");
}

} // namespace
} // namespace velkarn::dslib
