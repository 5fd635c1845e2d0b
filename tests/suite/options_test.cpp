#include "suite/options.h"

#include "base/file_streams.h"
#include "base/xsettings.h"
#include "components/cipher.h"
#include "components/loader.h"
#include "engines/engines.h"
#include "own_installation.h"
#include "platform/io_faults.h"
#include "suite/catalogue.h"
#include "suite/component_helpers.h"
#include "suite/folders.h"
#include "suite/installation.h"
#include "suite/velkarn_error.h"
#include "support/core/environment.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velkarn {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

/// Only the user's layer can be written, so its file is moved to the layer that is to hold the value.
void PutLanguage(OptionLayer layer, int language)
{
    SetIntegerOption(IntegerOption::Language, language);
    test::MakeDirs(GetSettingsDir(layer).native());
    const std::string user_file = GetSettingsDir(OptionLayer::User).native() + "General.xml";
    const std::string contents = test::ReadFile(user_file);
    std::filesystem::remove(user_file);
    test::WriteFile(GetSettingsDir(layer).native() + "General.xml", contents);
    DiscardSettings();
}

TEST(Options, ForcedBeatsUserBeatsDefault)
{
    if (!test::InOwnInstallation())
        return;
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language), 1033);
    PutLanguage(OptionLayer::Default, 1);
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language), 1);
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language, OptionLayer::User), 1033);
    PutLanguage(OptionLayer::User, 2);
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language), 2);
    PutLanguage(OptionLayer::Forced, 3);
    PutLanguage(OptionLayer::User, 2);
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language), 3);
    EXPECT_EQ(GetIntegerOption(IntegerOption::Language, OptionLayer::User), 2);
}

TEST(Options, LiveInTheirNodeAndKeepTheirKind)
{
    SetBooleanOption(BooleanOption::PasswordHidden, true);
    const Setting place{"Key Manager", "Password", "Password Hidden"};
    EXPECT_TRUE(GetBooleanSetting(place, false));
    EXPECT_THROW(GetStringSetting(place, {}), app_error);
    EXPECT_THAT(GetSettingsDir(OptionLayer::User).native(),
                testing::EndsWith("/Ombrelik/Velkarn Common Data/Settings/"));
}

TEST(Folders, APortableInstallationLeavesHomeAlone)
{
    if (!test::InOwnInstallation())
        return;
    test::WriteFile(GetProgramDir().native() + "portable.tag", "");
    SetBooleanOption(BooleanOption::KeepContainer, true);
    EXPECT_TRUE(test::Exists(GetProgramDir().native() + "Settings/Velkarn.xml"));
    EXPECT_THAT(test::Snapshot(std::getenv("HOME")), testing::IsEmpty());
}

TEST(Folders, AnInstallationThatLacksSomeOfItsTextsIsRefusedUntilItHasThemAll)
{
    if (!test::InOwnInstallation())
        return;
    const std::filesystem::path shipped = test::OriginalProgramFolder() / "Localization";
    const std::string texts = GetProgramDir().native() + "Localization";
    std::filesystem::copy(shipped, texts, std::filesystem::copy_options::recursive);
    std::filesystem::rename(texts + "/MENU.409", texts + "/menu.409"); // The catalogue reads it all the same.
    std::filesystem::remove(texts + "/TIPS.409");
    std::filesystem::remove(texts + "/ZAD.409");

    EXPECT_THAT(CheckInstallation, ThrowsMessage<velkarn_error>(
                                       StrEq((GetMessageText("ERR.INVALID_INSTALLATION") + u'\n').native() +
                                             texts + "/TIPS.409\n" + texts + "/ZAD.409")));
    std::filesystem::copy(shipped / "TIPS.409", texts + "/TIPS.409");
    std::filesystem::copy(shipped / "ZAD.409", texts + "/ZAD.409");
    EXPECT_NO_THROW(CheckInstallation());
    EXPECT_FALSE(IsPortableInstallation());
}

TEST(Folders, TheSystemAccountHasOneAbsoluteDataFolderWhateverTheFlag)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can be the system account.";
    const test::ScopedVariable home("HOME", std::nullopt);
    const test::ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    for (const bool per_user : {false, true}) {
        SetPerUserAppData(per_user);
        EXPECT_EQ(GetAppDataDir(), u"/var/lib/") << per_user;
    }
    SetPerUserAppData(false);
}

TEST(Folders, TheBackupFolderIsTheChosenOneOrLiesInDocuments)
{
    EXPECT_EQ(GetBackupTargetDir(), GetMyDocuments() + u"My Backups/");
    const test::TempDir folder;
    SetStringOption(StringOption::TargetBackupDirectory, xstring::from_native(folder / "a/b"));
    EXPECT_EQ(GetBackupTargetDir().native(), folder / "a/b/");
    EXPECT_TRUE(test::Exists(folder / "a/b"));
}

TEST(Installation, RunsTheCompletionProgramOnlyWhenTheProductIsUnknown)
{
    if (!test::InOwnInstallation())
        return;
    EXPECT_THAT(FinishInstallation,
                ThrowsMessage<win_error>(HasSubstr("Unable to complete Velkarn installation.")));

    const std::string program = GetProgramDir().native() + "Quorvane";
    test::WriteFile(program, "#!/bin/sh\necho ran >>\"$0.log\"\n");
    chmod(program.c_str(), S_IRWXU);
    FinishInstallation();
    RegisterEngines();
    FinishInstallation();
    EXPECT_EQ(test::ReadFile(program + ".log"), "ran\n");
    EXPECT_THAT(CompleteFerrowinInstallation, ThrowsMessage<win_error>(HasSubstr("Ferrowin")));
}

TEST(Installation, OneMarkThatStaysKeepsNoOtherMark)
{
    const test::TempDir folder;
    const std::string file = folder / "Velkarn";
    test::WriteFile(file, "x");
    for (const char* name : {"user.a", "user.b", "user.c"})
        if (setxattr(file.c_str(), name, "1", 1, 0) != 0)
            GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    {
        const platform::IoFault second(platform::Io::SetAttributes, 2);
        RemoveDownloadMarks(xstring::from_native(file));
        ASSERT_TRUE(second.fired());
    }
    EXPECT_EQ(ListStreams(xstring::from_native(file)).size(), 1U);
}

TEST(DefaultComponents, FollowTheSettings)
{
    RegisterEngines();
    SetIntegerOption(IntegerOption::CipherKeySize, 16);
    const DefaultComponents built_in = CreateDefaultComponents();
    EXPECT_EQ(built_in.cipher->As<ICipherParameters>().GetKeySize(), 32u);
    EXPECT_EQ(built_in.cipher->As<ICipherParameters>().GetChainingMode(), ChainingMode::Ctr);
    EXPECT_EQ(built_in.compressor->GetClassId(), class_id::kZstandard);
    EXPECT_EQ(built_in.hash_function->GetClassId(), class_id::kSha512);

    SetBinaryOption(BinaryOption::Cipher, class_id::kSerpent.bytes);
    const ComponentPtr chosen = CreateDefaultCipher();
    EXPECT_EQ(chosen->GetClassId(), class_id::kSerpent);
    EXPECT_EQ(chosen->As<ICipherParameters>().GetKeySize(), 16u);
}

TEST(DefaultComponents, RefuseAClassThatDoesNotFit)
{
    RegisterEngines();
    const std::pair<Bytes, const char*> cases[] = {
        {ToBytes(class_id::kAes.bytes), "ERR.INVALID_COMPRESSOR"},
        {Bytes(15, 1), "ERR.INVALID_COMPRESSOR"},
        {Bytes(16, 1), "ERR.COMPRESSOR_NOT_INSTALLED"},
    };
    for (const auto& [id, key] : cases) {
        SetBinaryOption(BinaryOption::Compressor, id);
        EXPECT_THAT(CreateDefaultCompressor,
                    ThrowsMessage<velkarn_error>(StrEq(GetMessageText(key).native())));
    }
    SetBinaryOption(BinaryOption::Compressor, {});
}

} // namespace
} // namespace velkarn
