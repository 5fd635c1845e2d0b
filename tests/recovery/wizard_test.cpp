#include "base/file_system.h"
#include "components/key_identifiers.h"
#include "engines/engines.h"
#include "keys/key_callback.h"
#include "platform/io_faults.h"
#include "recovery/scan/file_recovery.h"
#include "recovery/wizard.h"
#include "suite/storage_access.h"
#include "suite/verification_records.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "support/legacy/legacy_file.h"
#include "support/legacy/stored_file.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>

#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace velkarn::recovery {
namespace {

using namespace test;
using Files = std::map<std::string, std::string>;

struct Wizard : GuiTest {
    TempDir dir;
    const std::string file = dir / "damaged", source = dir / "source";
    const std::string recovered = dir / "out/" + kRecoveredFolder, failed = dir / "out/" + kFailedFolder;
    std::optional<CRecoveryWizard> wizard;

    Wizard()
    {
        RegisterEngines();
        MakeDirs(dir / "out");
    }

    /// Nested, non-ASCII, empty, large and sparse files, encrypted by Consolan.
    void Encrypt(const std::string& command = "-E")
    {
        WriteFile(source + "/a first", Noise(5000, 1));
        WriteFile(source + "/empty", "");
        WriteFile(source + "/größe/名前 \xFF\\:.txt", std::string(100'000, 'x'));
        WriteFile(source + "/größe/deep/large", Noise(5'000'000, 2));
        std::ofstream(source + "/sparse").seekp(3 << 20) << "between two holes";
        ASSERT_EQ(truncate((source + "/sparse").c_str(), 8 << 20), 0);
        const Outcome run =
            RunCommand({ProgramPath("Consolan"), command, "-I", source, "-O", file, "-P", "secret"});
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }

    void Zero(std::size_t offset, std::size_t size)
    {
        WriteFile(file, ReadFile(file).replace(offset, size, size, '\0'));
    }

    void WreckDirectory()
    {
        const auto segment = LoadVerificationDescriptors(xstring::from_native(file)).back();
        Zero(segment.DirectoryOffset, segment.DirectorySize);
    }

    void ChooseFile()
    {
        ShowWindow(wizard.emplace());
        Type(*wizard, "damagedFile", file.c_str());
        Click(*wizard, "next");
    }

    void ExpectPassword(const QString& password)
    {
        ExpectDialog("keyDialog", [=](QWidget& dialog) {
            Type(dialog, "VrapiPasswordControl", password);
            Click(dialog, "ok");
        });
    }

    void ChooseTarget()
    {
        ASSERT_EQ(wizard->currentId(), kTargetDirPage);
        Type(*wizard, "targetFolder", (dir / "out/").c_str());
        Click(*wizard, "next");
    }

    /// From the target page to the last one; gives "found/recovered".
    QString Recover()
    {
        ExpectPassword("secret");
        ChooseTarget();
        Click(*wizard, "scan");
        EXPECT_TRUE(WaitUntil([&] { return wizard->currentId() == kDonePage; }));
        return TextOf(*wizard->currentPage(), "found") + '/' + TextOf(*wizard->currentPage(), "recovered");
    }
};

TEST_F(Wizard, RecoversEveryFileOfAContainerWithoutItsDirectory)
{
    Encrypt();
    WreckDirectory();
    ChooseFile();
    EXPECT_EQ(TextOf(*wizard, "passwordWarning"), "");
    EXPECT_EQ(Recover(), "5/5");
    EXPECT_EQ(TextOf(*wizard, "result"), Text("RECOVERY.DONE_TEXT"));
    EXPECT_EQ(Snapshot(recovered + "/source"), Snapshot(source));

    struct stat sparse {};
    ASSERT_EQ(stat((recovered + "/source/sparse").c_str(), &sparse), 0);
    EXPECT_LT(sparse.st_blocks * 512, 1 << 20);
    Click(*wizard, "finish");
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(Wizard, RecoversABackupBelowTheNameOfItsTarget)
{
    Encrypt("-B");
    WreckDirectory();
    ChooseFile();
    EXPECT_EQ(Recover(), "5/5");
    const Files all = Snapshot(recovered);
    const auto folder =
        std::ranges::find_if(all, [](const auto& entry) { return entry.first.ends_with("/source"); });
    ASSERT_NE(folder, all.end());
    EXPECT_EQ(Snapshot(recovered + '/' + folder->first), Snapshot(source));
}

TEST_F(Wizard, ReplacedVersionsComeBackUntilTheContainerIsCompressed)
{
    Encrypt();
    WriteFile(source + "/empty", "no longer");
    const Outcome update =
        RunCommand({ProgramPath("Consolan"), "-E", "-I", source, "-Ou", file, "-Y", "-P", "secret"});
    ASSERT_EQ(update.exit_code, 0) << update.output;
    ChooseFile();
    EXPECT_EQ(Recover(), "10/10");
    EXPECT_EQ(ReadFile(recovered + "/source/empty"), "no longer");
    EXPECT_EQ(ReadFile(recovered + "/source/empty (2)"), "");
    EXPECT_EQ(TextOf(*wizard, "result"),
              Text("RECOVERY.DONE_TEXT") + "\n\n" + Text("RECOVERY.VERSIONS_TEXT", 5));

    DeleteTree(xstring::from_native(recovered));
    OpenStorage(xstring::from_native(file), OpenMode::Update,
                MakeKeyCallback({.preset = {.password = u"secret"}}))
        ->Compress();
    ChooseFile();
    EXPECT_EQ(Recover(), "5/5");
    EXPECT_EQ(Snapshot(recovered + "/source"), Snapshot(source));
}

TEST_F(Wizard, SetsOnlyTheDamagedFileApart)
{
    Encrypt();
    FlipByte(file, 2'500'000);
    ChooseFile();
    EXPECT_EQ(Recover(), "5/4");
    EXPECT_EQ(TextOf(*wizard, "result"), Text("RECOVERY.NOT_RECOVERED_TEXT"));
    EXPECT_TRUE(Exists(failed + "/source/größe/deep/large"));
    EXPECT_FALSE(Exists(recovered + "/source/größe/deep"));
}

TEST_F(Wizard, RecoversWhatLiesBeyondADestroyedStart)
{
    Encrypt();
    Zero(0, 4096);
    ChooseFile();
    EXPECT_EQ(Recover(), "5/4");
    Files expected = Snapshot(source);
    expected.erase("a first");
    EXPECT_EQ(Snapshot(recovered + "/source"), expected);
}

TEST_F(Wizard, AFullDiskEndsTheScanAndTheResultSaysSoAndWhere)
{
    Encrypt();
    ChooseFile();
    ExpectPassword("secret");
    ChooseTarget();
    const platform::IoFault full(platform::Io::Write, 2, platform::FaultEffect::FailFromThenOn, ENOSPC);
    ExpectMessage(ToQt(win_error(ErrorCode::DiskFull).message()));
    Click(*wizard, "scan");
    ASSERT_TRUE(WaitUntil([&] { return wizard->currentId() == kDonePage; }));
    EXPECT_TRUE(WaitForDialogs());

    const QString found = TextOf(*wizard, "found"), whole = TextOf(*wizard, "recovered");
    EXPECT_EQ(found.toInt(), whole.toInt() + 1);
    EXPECT_FALSE(Exists(failed));
    const QString before_path = Text("RECOVERY.DISK_FULL_TEXT", xstring(u"|")).section('|', 0, 0);
    EXPECT_TRUE(
        TextOf(*wizard, "result").startsWith(before_path + QString::fromStdString(recovered + "/source/")))
        << TextOf(*wizard, "result").toStdString();
}

TEST_F(Wizard, AWrongPasswordNeverStartsAScan)
{
    Encrypt();
    Zero(4, 100);
    ChooseFile();
    ExpectPassword("wrong");
    ExpectMessage(Text("ERR.WRONG_PASSWORD_KEY"));
    ExpectDialog("keyDialog", "cancel");
    ExpectMessage("User-requested abort.");
    ChooseTarget();
    EXPECT_TRUE(WaitUntil([&] { return !wizard->isVisible(); }));
    EXPECT_TRUE(wizard->failed());
    EXPECT_EQ(Snapshot(dir / "out"), Files());
}

TEST_F(Wizard, AKeyCheckedAgainstTheDataOfAFileReadBeforeIsSaidToBe)
{
    Encrypt();
    const std::string lost = dir / "lost";
    WriteFile(lost, Noise(5000, 3));
    ShowWindow(wizard.emplace());
    for (const std::string& path : {file, file}) {
        Type(*wizard, "damagedFile", path.c_str());
        Click(*wizard, "next");
        ASSERT_EQ(wizard->currentId(), kTargetDirPage);
        EXPECT_EQ(TextOf(*wizard, "passwordWarning"), "") << "its own data checks the key";
        Click(*wizard, "back");
    }
    Type(*wizard, "damagedFile", lost.c_str());
    Click(*wizard, "next");
    ASSERT_EQ(wizard->currentId(), kComponentsPage);
    Click(*wizard, "next");
    SaveScreenshot(*wizard, "recovery-key-borrowed");
    EXPECT_EQ(TextOf(*wizard, "passwordWarning"), Text("RECOVERY.KEY_BORROWED", xstring::from_native(file)));
}

TEST_F(Wizard, TheGridSuppliesWhatAnOlderFileHasLost)
{
    const Algorithms made{{class_id::kTwofish, 16, 16, 16, 1, ChainingMode::Cfb},
                          {class_id::kBzip2, 1},
                          {class_id::kSha256, 32, 3, hash_scheme::kPlain}};
    const SecretBytes key = CreateHashFunction(made.hash)->As<IPasswordHash>().PasswordToKey(u"secret");
    const std::string data = StoredFile(made, key, "contents", {.path = u"a.txt"});
    WriteFile(file, LegacyFile{.algorithms = made, .segments = {{data}}}.Build());
    Zero(0, 200);

    ChooseFile();
    ASSERT_EQ(wizard->currentId(), kComponentsPage);
    Choose(*wizard, "keySize", "128 bits");
    EXPECT_EQ(TextOf(*wizard, "rounds"), "10");
    Click(*wizard, "next");
    EXPECT_EQ(TextOf(*wizard, "passwordWarning"), Text("RECOVERY.PASSWORD_WARNING"));
    EXPECT_EQ(Recover(), "0/0");
    EXPECT_EQ(TextOf(*wizard, "result"), Text("RECOVERY.NOTHING_FOUND_TEXT"));

    ChooseFile();
    Choose(*wizard, "mode", Text("COMMON.CIPHER_MODE_CFB"));
    Choose(*wizard, "cipher", "Twofish");
    Choose(*wizard, "keySize", "128 bits");
    Choose(*wizard, "compressor", "BZip2");
    Choose(*wizard, "hash", "SHA-256");
    Choose(*wizard, "hashScheme", "Plain");
    Click(*wizard, "next");
    Click(*wizard, "back");
    ASSERT_EQ(wizard->currentId(), kStartPage);
    Click(*wizard, "next");
    Click(*wizard, "next");
    EXPECT_EQ(Recover(), "1/1");
    EXPECT_EQ(Snapshot(recovered), (Files{{"a.txt", "contents"}}));
}

/// Only the lists ask for its name.
class LongNamedCompressor final : public IVelkarnComponent {
public:
    static constexpr Guid kClass = ProductClass(0xFE06113A10FF);

    ComponentKind GetKind() const override { return ComponentKind::Compressor; }
    Guid GetClassId() const override { return kClass; }
    xstring GetName() const override { return xstring(u"Compressor ") + xstring(std::u16string(59, u'z')); }
};

TEST_F(Wizard, TheGridOffersEveryCompressorByItsNameCutTo63Characters)
{
    RegisterComponent({LongNamedCompressor::kClass, ComponentKind::Compressor, u"Compressor",
                       [] { return ComponentPtr(new LongNamedCompressor); }});
    const Algorithms made{{class_id::kAes, 32, 16, 14, 1, ChainingMode::Cbc},
                          GetCompressorSettings(*CreateComponent(class_id::kNoCompression)),
                          {class_id::kSha256, 32, 3, hash_scheme::kPlain}};
    const SecretBytes key = CreateHashFunction(made.hash)->As<IPasswordHash>().PasswordToKey(u"secret");
    const std::string data = StoredFile(made, key, "kept as it was", {.path = u"a.txt"});
    WriteFile(file, LegacyFile{.algorithms = made, .segments = {{data}}}.Build());
    Zero(0, 200);

    ChooseFile();
    ASSERT_EQ(wizard->currentId(), kComponentsPage);
    const QComboBox& compressors = Find<QComboBox>(*wizard, "compressor");
    EXPECT_NE(compressors.findText(QString("Compressor ") + QString(52, 'z')), -1);
    EXPECT_EQ(compressors.findText(QString("Compressor ") + QString(53, 'z')), -1);
    // A container that was made without compression has no other way back.
    Choose(*wizard, "mode", Text("COMMON.CIPHER_MODE_CBC"));
    Choose(*wizard, "compressor", "None");
    Choose(*wizard, "hash", "SHA-256");
    Choose(*wizard, "hashScheme", "Plain");
    EXPECT_EQ(TextOf(*wizard, "passes"), "3");
    Click(*wizard, "next");
    EXPECT_EQ(Recover(), "1/1");
    EXPECT_EQ(Snapshot(recovered), (Files{{"a.txt", "kept as it was"}}));
}

TEST_F(Wizard, CancelEndsTheScanAndLeavesOnlyWholeFiles)
{
    Encrypt();
    ChooseFile();
    ExpectPassword("secret");
    ChooseTarget();

    // Holds the scan inside the large file until Cancel is about to be clicked, and slows it from then on.
    std::atomic<int> writes = 0;
    std::atomic<bool> cancelling = false;
    const platform::IoHook hold([&](platform::Io call) {
        if (call == platform::Io::Write && ++writes >= 4) {
            EXPECT_TRUE(Eventually([&] { return cancelling.load(); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return 0;
    });
    Click(*wizard, "scan");
    ASSERT_TRUE(WaitUntil([&] { return writes >= 4; }));
    EXPECT_FALSE(Find(*wizard, "back").isEnabled());
    cancelling = true;
    Click(*wizard, "cancel");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(Exists(failed + "/source/größe/deep/large"));
    EXPECT_FALSE(Exists(recovered + "/source/größe/deep"));
}

TEST_F(Wizard, CancelEndsTheLongestKeyCheckAndTheWizardStaysOnItsPage)
{
    // The most rounds that a head can ask for; the check would run for hours.
    WriteFile(
        file,
        LegacyFile{.key_kind = IDENT_PASSWORD, .key_check_rounds = 0xFFFFFFFF, .key_check = Bytes(32, 1)}
            .Build());
    ChooseFile();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ExpectPassword("secret");
        ExpectDialog("progressWindow", [](QWidget& window) {
            EXPECT_TRUE(WaitUntil([&] { return TextOf(window, "text") == Text("KM.CHECKING_KEY"); }));
            Click(window, "cancel");
        });
        ChooseTarget();
        ASSERT_TRUE(WaitForDialogs());
        EXPECT_EQ(wizard->currentId(), kTargetDirPage);
    }
    EXPECT_EQ(Snapshot(dir / "out"), Files());
}

TEST_F(Wizard, StaysOnAPageUntilItsPathExists)
{
    WriteFile(dir / "old.edc", LegacyFile().Build());
    ExpectMessage(Text("RECOVERY.ERR_NO_CONTAINER"));
    ChooseFile();
    ASSERT_EQ(wizard->currentId(), kStartPage);
    ExpectChooser((dir / "old").c_str());
    Click(*wizard, "damagedFileBrowse");
    Click(*wizard, "next");

    ASSERT_EQ(wizard->currentId(), kTargetDirPage);
    Type(*wizard, "targetFolder", (dir / "old.edc").c_str());
    ExpectMessage(Text("RECOVERY.ERR_NO_TARGET_DIR"));
    Click(*wizard, "next");
    EXPECT_EQ(wizard->currentId(), kTargetDirPage);
}

} // namespace
} // namespace velkarn::recovery
