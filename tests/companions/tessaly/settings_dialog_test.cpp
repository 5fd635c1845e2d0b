#include "companions/tessaly/settings_dialog.h"

#include "base/xsettings.h"
#include "engines/engines.h"
#include "keys/key_manager_access.h"
#include "suite/component_helpers.h"
#include "suite/folders.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "support/storage/storages.h"
#include "ui/text.h"
#include "uploaders/common/service_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QSpinBox>
#include <QStackedWidget>

namespace velkarn::tessaly {
namespace {

using test::Choose;
using test::Find;
using test::TextOf;
using test::Type;

class Tessaly : public test::GuiTest {
protected:
    Tessaly()
    {
        RegisterEngines();
        InitSettingsDirs();
        SetSettingsDir(test::Path(folder_ / "user/"), SETTINGS_LAYER::User);
    }

    /// Makes the values that `write` sets an administrator's, and leaves the user with none.
    void Force(const std::function<void()>& write)
    {
        SetSettingsDir(test::Path(folder_ / "forced/"), SETTINGS_LAYER::User);
        write();
        SetSettingsDir(test::Path(folder_ / "forced/"), SETTINGS_LAYER::Forced);
        SetSettingsDir(test::Path(folder_ / "user/"), SETTINGS_LAYER::User);
    }

    SettingsDialog& Open()
    {
        test::ShowWindow(dialog_.emplace());
        return *dialog_;
    }

    void TurnTo(const char* title_key)
    {
        auto& pages = Find<QListWidget>(*dialog_, "pages");
        pages.setCurrentItem(pages.findItems(Text(title_key), Qt::MatchExactly).at(0));
    }

    bool Accepted()
    {
        test::Click(*dialog_, "ok");
        return !dialog_->isVisible();
    }

    bool NothingStored() const
    {
        return !test::Exists(folder_ / "user") || test::Snapshot(folder_ / "user").empty();
    }

    test::TempDir folder_;
    std::optional<SettingsDialog> dialog_;
};

TEST_F(Tessaly, TheNextContainerTakesTheChosenAlgorithmsAndOlderOnesStillOpen)
{
    InitSettingsDirs(); // The user's real folder, which Consolan reads.
    test::WriteFile(folder_ / "plain/a.txt", "contents");
    const auto encrypt = [&](const std::string& name) {
        const test::Outcome outcome =
            test::RunCommand({test::ProgramPath("Consolan"), "-E", "-I", folder_ / "plain/a.txt", "-O",
                              folder_ / name, "-P", test::kPassword});
        EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
        EXPECT_EQ(test::StoredTree(folder_ / name), test::Snapshot(folder_ / "plain"));
        return test::Reopen(folder_ / name)->GetProperties().GetAlgorithms();
    };
    EXPECT_EQ(encrypt("old.edc").cipher.class_id, class_id::kAes);

    SettingsDialog& dialog = Open();
    Choose(dialog, "cipher", "Serpent");
    Choose(dialog, "mode", Text("COMMON.CIPHER_MODE_CBC"));
    Choose(dialog, "hash", "SHA-256");
    Choose(dialog, "compressor", "BZip2");
    ASSERT_TRUE(Accepted());

    const Algorithms used = encrypt("new.edc");
    EXPECT_EQ(used.cipher.class_id, class_id::kSerpent);
    EXPECT_EQ(used.cipher.mode, ChainingMode::Cbc);
    EXPECT_EQ(used.hash.class_id, class_id::kSha256);
    EXPECT_EQ(used.hash.scheme, hash_scheme::kArgon2id);
    EXPECT_EQ(used.compressor.class_id, class_id::kBzip2);
    EXPECT_EQ(test::StoredTree(folder_ / "old.edc"), test::Snapshot(folder_ / "plain"));
}

TEST_F(Tessaly, AParameterTakesEffectWithTheBuiltInAlgorithms)
{
    // Without effect so far, since the settings name no hash function. It must not come to life.
    SetIntegerOption(IntegerOption::HashScheme, hash_scheme::kPlain);
    SettingsDialog& dialog = Open();
    Choose(dialog, "keySize", "128 bits");
    Find<QSpinBox>(dialog, "passes").setValue(5);
    ASSERT_TRUE(Accepted());

    EXPECT_EQ(GetCipherSettings(*CreateDefaultCipher()).key_size, 16u);
    EXPECT_EQ(GetHashSettings(*CreateDefaultHashFunction()),
              (HashSettings{class_id::kSha512, 64, 5, hash_scheme::kArgon2id}));
}

TEST_F(Tessaly, AnotherAlgorithmDropsTheParametersThatItCannotTake)
{
    SetBinaryOption(BinaryOption::Cipher, class_id::kAes.bytes);
    SetIntegerOption(IntegerOption::CipherKeySize, 24);
    SetIntegerOption(IntegerOption::CipherRounds, 12);
    SetBinaryOption(BinaryOption::HashFunction, class_id::kSha512.bytes);
    SetIntegerOption(IntegerOption::HashSize, 64);
    SettingsDialog& dialog = Open();
    Choose(dialog, "cipher", "Twofish");
    Choose(dialog, "hash", "SHA-256");
    ASSERT_TRUE(Accepted());

    const CipherSettings cipher = GetCipherSettings(*CreateDefaultCipher());
    EXPECT_EQ(cipher.class_id, class_id::kTwofish);
    EXPECT_EQ(TextOf(dialog, "keySize"), Text("TESSALY.BITS", cipher.key_size * 8));
    EXPECT_EQ(GetHashSettings(*CreateDefaultHashFunction()).size, 32u);
}

TEST_F(Tessaly, ShowsWeakAndBrokenChoicesButNeverOffersThem)
{
    SetIntegerOption(IntegerOption::CipherChainingMode, static_cast<int>(ChainingMode::Ecb));
    SetBinaryOption(BinaryOption::HashFunction, class_id::kSha1.bytes);
    SetIntegerOption(IntegerOption::HashScheme, hash_scheme::kPlain);
    SetBinaryOption(BinaryOption::Cipher, AsBytes("short"));
    SettingsDialog& dialog = Open();
    const std::pair<const char*, QString> cases[] = {{"mode", Text("COMMON.CIPHER_MODE_ECB")},
                                                     {"hash", "SHA-1"},
                                                     {"scheme", "Plain"},
                                                     {"cipher", Text("TESSALY.NOT_INSTALLED")}};
    for (const auto& [name, shown] : cases) {
        const auto& list = Find<QComboBox>(dialog, name);
        EXPECT_EQ(list.currentIndex(), -1) << name;
        EXPECT_EQ(list.placeholderText(), shown);
        EXPECT_EQ(list.findText(shown), -1) << name;
    }

    Choose(dialog, "cipher", "AES");
    Choose(dialog, "scheme", "Argon2id");
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(GetCipherSettings(*CreateDefaultCipher()).key_size, 32u);
    EXPECT_EQ(GetHashSettings(*CreateDefaultHashFunction()),
              (HashSettings{class_id::kSha1, 20, 3, hash_scheme::kArgon2id}));
}

TEST_F(Tessaly, StoresNothingOnCancelOrWithoutAChange)
{
    Choose(Open(), "cipher", "Serpent");
    test::Click(*dialog_, "cancel");
    Open();
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(NothingStored());
}

TEST_F(Tessaly, EveryRowComesBackAsItWasLeft)
{
    const auto shown = [&] {
        std::map<QString, QString> values;
        for (const QWidget* editor : dialog_->findChildren<QWidget*>())
            if (const QMetaProperty value = editor->metaObject()->userProperty(); value.isValid())
                if (!editor->objectName().isEmpty() && !editor->objectName().startsWith("qt_"))
                    values[editor->objectName()] = value.read(editor).toString();
        return values;
    };
    SettingsDialog& dialog = Open();
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        box->toggle();
    for (QSpinBox* number : dialog.findChildren<QSpinBox*>())
        number->stepUp();
    for (QComboBox* list : dialog.findChildren<QComboBox*>())
        list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (!edit->objectName().startsWith("qt_"))
            edit->setText("/" + edit->objectName());
    const auto left = shown();
    ASSERT_TRUE(Accepted());
    Open();
    EXPECT_EQ(shown(), left);

    for (const uploader::ServiceSetting& setting : uploader::AllServiceSettings())
        EXPECT_TRUE(setting.value().starts_with(u'/')) << xstring(setting.name).utf8() << " has no row";
    EXPECT_TRUE(GetBooleanOption(BooleanOption::KeepSourceFiles));
    using namespace prompt_flag;
    EXPECT_EQ(GetKeyPromptFlags(true), kPasswordHidden | kForceReenter | kNoBinaryKeys | kNoYubikeys |
                                           kNoDriveScan | kIgnoreExtensions | kRecurseSubdirs);
}

TEST_F(Tessaly, ShowsAForcedValueDisabled)
{
    Force([] {
        SetBinaryOption(BinaryOption::Cipher, class_id::kTwofish.bytes);
        SetBooleanOption(BooleanOption::KeepSourceFiles, true);
        SetBooleanOption(BooleanOption::RecurseSubdirs, false);
        SetIntegerOption(IntegerOption::ShreddingPasses, 3);
        SetStringSetting(uploader::kCirrantApiHost.setting(), u"files.example");
    });
    SetBooleanOption(BooleanOption::KeepSourceFiles, false);
    SettingsDialog& dialog = Open();
    Find<QCheckBox>(dialog, "scanDrives").toggle();
    Find<QCheckBox>(dialog, "scanDrives").toggle();

    for (const char* name : {"cipher", "keepSources", "scanSubfolders", "shredPasses", "Cirrant API Host"})
        EXPECT_FALSE(Find(dialog, name).isEnabled()) << name;
    for (const char* name : {"keySize", "verify", "scanAllFiles", "Cirrant Web Host"})
        EXPECT_TRUE(Find(dialog, name).isEnabled()) << name;
    EXPECT_EQ(TextOf(dialog, "cipher"), "Twofish");
    EXPECT_TRUE(Find<QCheckBox>(dialog, "keepSources").isChecked());
    EXPECT_EQ(Find<QSpinBox>(dialog, "shredPasses").value(), 3);
    EXPECT_EQ(TextOf(dialog, "Cirrant API Host"), "files.example");
}

TEST_F(Tessaly, RefusesWhatWouldNotWorkAndStoresNothing)
{
    Force([] { SetIntegerOption(IntegerOption::CipherRounds, 14); });
    test::WriteFile(folder_ / "file", "");
    SettingsDialog& dialog = Open();
    Choose(dialog, "cipher", "Serpent");
    ExpectMessage(Text("TESSALY.ERR_FORCED_PARAMETER"));
    EXPECT_FALSE(Accepted());
    Choose(dialog, "cipher", "AES");
    Choose(dialog, "compressor", "BZip2");

    const std::pair<QString, const char*> cases[] = {
        {"~/backups", "TESSALY.ERR_RELATIVE_PATH"},
        {QString::fromStdString(folder_ / "file"), "TESSALY.ERR_NOT_FOLDER"}};
    for (const auto& [path, key] : cases) {
        TurnTo("TESSALY.PAGE_FOLDERS");
        Type(dialog, "backupFolder", path);
        TurnTo("TESSALY.PAGE_KEYS");
        ExpectMessage(Text(key));
        EXPECT_FALSE(Accepted());
        EXPECT_TRUE(Find(dialog, "backupFolder").isVisible());
    }
    EXPECT_TRUE(NothingStored());

    ExpectChooser(QString::fromStdString(folder_.path()));
    test::Click(dialog, "backupFolderBrowse");
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(GetBackupTargetDir().native(), folder_.path() + "/");
}

TEST_F(Tessaly, TabGoesThroughEachPageRowByRow)
{
    SettingsDialog& dialog = Open();
    auto& pages = Find<QListWidget>(dialog, "pages");
    for (int row = 0; row < pages.count(); ++row) {
        pages.setCurrentRow(row);
        QWidget* page = dialog.findChild<QStackedWidget*>()->currentWidget();
        ASSERT_TRUE(test::WaitUntil([&] { return page->isVisible(); }));
        const auto place = [&](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint()), widget->size());
        };
        std::vector<QWidget*> stops;
        for (QWidget* next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain())
            if (page->isAncestorOf(next) && next->isVisibleTo(page) && (next->focusPolicy() & Qt::TabFocus) &&
                !next->focusProxy())
                stops.push_back(next);
        for (std::size_t i = 1; i < stops.size(); ++i) {
            const QRect before = place(stops[i - 1]), after = place(stops[i]);
            const bool next_row = after.top() >= before.center().y();
            const bool same_row = after.top() < before.bottom() && after.left() > before.left();
            EXPECT_TRUE(next_row || same_row) << stops[i - 1]->objectName().toStdString() << " then "
                                              << stops[i]->objectName().toStdString();
        }
    }
}

TEST_F(Tessaly, CutsNoTextOffWhenMadeSmall)
{
    SettingsDialog& dialog = Open();
    dialog.resize(1, 1);
    ASSERT_TRUE(test::WaitUntil([&] { return dialog.size() == dialog.minimumSize(); }));
    auto& pages = Find<QListWidget>(dialog, "pages");
    for (int row = 0; row < pages.count(); ++row) {
        pages.setCurrentRow(row);
        QApplication::processEvents();
        EXPECT_THAT(test::CutOffLabels(dialog), testing::IsEmpty()) << pages.item(row)->text().toStdString();
    }
}

} // namespace
} // namespace velkarn::tessaly
