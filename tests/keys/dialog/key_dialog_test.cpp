#include "base/error.h"
#include "components/key_identifiers.h"
#include "engines/engines.h"
#include "keys/key_file.h"
#include "keys/key_manager_access.h"
#include "keys/server/hand_over.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/key_dialog.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

namespace {

using namespace velkarn;
using namespace velkarn::prompt_flag;
using namespace test;

constexpr const char* kPassword = "VrapiPasswordControl";
constexpr ItemReference kItem{.folder_type = 0xB001, .index = 7, .crc = 0x11223344};

QMimeData* ItemMime()
{
    auto* mime = new QMimeData;
    mime->setData(key_server::kSecureKeyMimeType, QByteArray("\x01\xB0\x07\0\0\0\x44\x33\x22\x11", 10));
    mime->setText("insecure");
    return mime;
}

bool HoldsReference(QWidget& dialog)
{
    return !Find<QLineEdit>(dialog, kPassword).placeholderText().isEmpty();
}

void ExpectRefusal(QWidget& dialog, const QString& problem)
{
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(TextOf(dialog, "problem"), problem);
}

class KeyDialogTest : public GuiTest {
protected:
    KeyDialogTest() { RegisterEngines(); }

    KeyMaterial Ask(PromptFlags flags, std::function<void(QWidget&)> answer)
    {
        ExpectDialog("keyDialog", std::move(answer));
        return AskOnWorker(flags);
    }

    static KeyMaterial AskOnWorker(PromptFlags flags)
    {
        return RunLong([&] { return CreateKeyManager()->AskKey(flags | kNoDriveScan, "Taxes.edc"); });
    }

    TempDir folder_;
};

TEST_F(KeyDialogTest, NewPasswordIsHiddenAndMustBeSoundAndRepeated)
{
    const KeyMaterial key = Ask(0, [](QWidget& dialog) {
        EXPECT_EQ(Find<QLineEdit>(dialog, kPassword).echoMode(), QLineEdit::Password);
        Type(dialog, kPassword, "   ");
        ExpectRefusal(dialog, Text("KM.ERR_EMPTY_PASSWORD"));
        Type(dialog, kPassword, QString(256, 'x'));
        ExpectRefusal(dialog, Text("KM.ERR_LONG_PASSWORD", 255));
        Type(dialog, kPassword, "secret");
        Type(dialog, "reenter", "secrte");
        ExpectRefusal(dialog, Text("KM.ERR_PASSWORDS_DIFFER"));
        SaveScreenshot(dialog, "key-new-password");
        Type(dialog, "reenter", "secret");
        EXPECT_FALSE(Find(dialog, "problem").isVisible());
        Click(dialog, "ok");
    });
    EXPECT_EQ(key.kind, IDENT_PASSWORD);
    EXPECT_EQ(key.password, "secret");
}

TEST_F(KeyDialogTest, ShownPasswordNeedsNoRepetitionUnlessTheSettingsSaySo)
{
    Ask(0, [](QWidget& dialog) {
        Type(dialog, kPassword, "secret");
        Click(dialog, "show");
        EXPECT_EQ(Find<QLineEdit>(dialog, kPassword).echoMode(), QLineEdit::Normal);
        Click(dialog, "ok");
    });
    const KeyMaterial once = Ask(kPasswordShown, [](QWidget& dialog) {
        EXPECT_FALSE(Find(dialog, "show").isVisible());
        EXPECT_FALSE(Find(dialog, "reenter").isVisible());
        Type(dialog, kPassword, "secret");
        Click(dialog, "ok");
    });
    EXPECT_EQ(once.password, "secret");
    EXPECT_THROW(Ask(kPasswordShown | kForceReenter,
                     [](QWidget& dialog) {
                         EXPECT_FALSE(Find(dialog, "show").isVisible());
                         Type(dialog, kPassword, "secret");
                         ExpectRefusal(dialog, Text("KM.ERR_PASSWORDS_DIFFER"));
                         Click(dialog, "cancel");
                     }),
                 user_abort);
}

TEST_F(KeyDialogTest, FlagsDecideWhatIsOffered)
{
    const std::pair<PromptFlags, QStringList> cases[] = {
        {0, {"Password", "Key file", "Password and key file", "YubiKey", "Password and YubiKey"}},
        {kExistingKey | kNoProtectedKeys, {"Password", "Key file", "YubiKey"}},
        {kNoBinaryKeys, {"Password", "YubiKey", "Password and YubiKey"}},
        {kExistingKey | kNoBinaryKeys | kNoYubikeys, {"Password"}},
    };
    for (const auto& [flags, expected] : cases) {
        const auto look = [&](QWidget& dialog) {
            auto& sources = Find<QComboBox>(dialog, "source");
            QStringList offered;
            for (int i = 0; i < sources.count(); ++i) {
                sources.setCurrentIndex(i);
                offered << sources.currentText();
                const bool with_password = offered.back().startsWith("Password");
                EXPECT_EQ(Find(dialog, kPassword).isVisible(), with_password);
                EXPECT_EQ(Find(dialog, "reenter").isVisible(), with_password && !(flags & kExistingKey));
                EXPECT_EQ(Find(dialog, "keyFile").isVisible(), offered.back().endsWith("file"));
                SaveScreenshot(dialog, QString("key-%1-%2").arg(flags, 0, 16).arg(i));
            }
            EXPECT_EQ(offered, expected);
            Click(dialog, "cancel");
        };
        EXPECT_THROW(Ask(flags, look), user_abort);
    }
}

TEST_F(KeyDialogTest, MakesANewKeyFileButReplacesNone)
{
    const xstring taken = xstring::from_native(folder_ / "taken.kf");
    const xstring fresh = xstring::from_native(folder_ / "fresh.kf");
    WriteFile(taken.native(), "precious");

    ExpectDialog("keyDialog", [&](QWidget& dialog) {
        Choose(dialog, "source", "Password and key file");
        Type(dialog, kPassword, "secret");
        Type(dialog, "reenter", "secret");
        Type(dialog, "keyFile", ToQt(taken));
        ExpectRefusal(dialog, Text("KM.ERR_NOT_KEY_FILE"));
        Click(dialog, "newKeyFile");
        EXPECT_EQ(TextOf(dialog, "problem"), Text("KM.ERR_KEY_FILE_EXISTS", taken));
        SaveScreenshot(dialog, "key-file-exists");
        Click(dialog, "newKeyFile");
        SaveScreenshot(dialog, "key-file-created");
        Click(dialog, "ok");
    });
    ExpectChooser(ToQt(taken));
    ExpectChooser(ToQt(fresh));
    const KeyMaterial key = AskOnWorker(0);

    EXPECT_EQ(ReadFile(taken.native()), "precious");
    EXPECT_EQ(key.kind, IDENT_PROTECTED_KEY);
    EXPECT_EQ(key.password, "secret");
    EXPECT_EQ(key.key_file, fresh);
    EXPECT_EQ(key.key, LoadKeyFile(fresh).value().material);
}

TEST_F(KeyDialogTest, EveryFormShowsItsWholeTextInALargerFontToo)
{
    const xstring taken = xstring::from_native(folder_ / (std::string(80, 'k') + ".kf"));
    WriteFile(taken.native(), "precious");
    const QFont usual = QApplication::font();
    for (const double scale : {1.0, 1.5, 2.0}) {
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * scale);
        QApplication::setFont(larger);
        for (const PromptFlags flags : {PromptFlags(0), PromptFlags(kExistingKey)}) {
            const auto look = [&](QWidget& dialog) {
                auto& sources = Find<QComboBox>(dialog, "source");
                for (int i = 0; i < sources.count(); ++i) {
                    sources.setCurrentIndex(i);
                    EXPECT_THAT(CutOffLabels(dialog), testing::IsEmpty())
                        << scale << sources.currentText().toStdString();
                }
                Choose(dialog, "source", "Key file");
                Type(dialog, "keyFile", ToQt(taken) + "x");
                Click(dialog, "ok");
                EXPECT_TRUE(Find(dialog, "problem").isVisible());
                EXPECT_THAT(CutOffLabels(dialog), testing::IsEmpty()) << scale;
                Click(dialog, "cancel");
            };
            EXPECT_THROW(Ask(flags, look), user_abort);
        }
    }
    QApplication::setFont(usual);
}

TEST_F(KeyDialogTest, TakesAReferenceByPasteDropAndBroadcast)
{
    const std::function<void(QWidget&)> ways[] = {
        [](QWidget& dialog) {
            QApplication::clipboard()->setMimeData(ItemMime());
            PressKey(Find(dialog, kPassword), Qt::Key_V, Qt::ControlModifier);
        },
        [](QWidget& dialog) {
            const std::unique_ptr<QMimeData> mime(ItemMime());
            QDragEnterEvent enter({5, 5}, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
            QApplication::sendEvent(&Find(dialog, kPassword), &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop({5, 5}, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
            QApplication::sendEvent(&Find(dialog, kPassword), &drop);
        },
        [](QWidget& dialog) {
            Choose(dialog, "source", "Key file");
            key_server::SendItemToPasswordControls(kItem);
        },
    };
    for (const auto& hand_over : ways) {
        const KeyMaterial key = Ask(kCellarinKeys, [&](QWidget& dialog) {
            hand_over(dialog);
            EXPECT_TRUE(WaitUntil([&] { return HoldsReference(dialog); }));
            SaveScreenshot(dialog, "key-reference");
            Click(dialog, "ok");
        });
        EXPECT_EQ(key.kind, IDENT_CELLARIN_KEY);
        EXPECT_EQ(key.reference, kItem);
    }
}

TEST_F(KeyDialogTest, TextWinsWhenTypedOverAReferenceOrWhereReferencesAreNoUse)
{
    QApplication::clipboard()->setMimeData(ItemMime());
    const KeyMaterial typed = Ask(kExistingKey | kCellarinKeys, [](QWidget& dialog) {
        PressKey(Find(dialog, kPassword), Qt::Key_V, Qt::ControlModifier);
        PressKey(Find(dialog, kPassword), Qt::Key_X);
        Click(dialog, "ok");
    });
    EXPECT_EQ(typed.password, "x");

    const KeyMaterial pasted = Ask(kExistingKey, [](QWidget& dialog) {
        PressKey(Find(dialog, kPassword), Qt::Key_V, Qt::ControlModifier);
        Click(dialog, "ok");
    });
    EXPECT_EQ(pasted.password, "insecure");
}

TEST_F(KeyDialogTest, AsksForARetryWhenCellarinStarts)
{
    const KeyMaterial key = Ask(kExistingKey | kCellarinKeys, [](QWidget& dialog) {
        key_server::AnnounceCellarinActivated();
        EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    });
    EXPECT_EQ(key.kind, IDENT_RETRY_REQUEST);
}

TEST_F(KeyDialogTest, RawBinaryKeyIsAnyFileChosenInAFileDialog)
{
    const std::string photo = folder_ / "photo.jpg";
    WriteFile(photo, "JFIF");
    const auto ask = [] {
        return RunLong(
            [] { return GetKeyPrompts().AskKey({.sources = {KeySource::AnyFile}, .raw_binary = true}); });
    };
    ExpectDialog("fileChooser", [&](QWidget& chooser) {
        SaveScreenshot(chooser, "rawBinaryKey");
        EXPECT_EQ(chooser.windowTitle(), Text("BROWSER.SELECT_RAW_BINARY"));
        Find<QLineEdit>(chooser, "fileNameEdit").setText(QString::fromStdString(photo));
        static_cast<QDialog&>(chooser).accept();
    });
    const std::optional<KeyChoice> chosen = ask();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->source, KeySource::AnyFile);
    EXPECT_EQ(chosen->file, xstring::from_native(photo));

    ExpectDialog("fileChooser", [](QWidget& chooser) { static_cast<QDialog&>(chooser).reject(); });
    EXPECT_FALSE(ask());
}

TEST_F(KeyDialogTest, FileBasedKeyIsAskedForInTheKeyDialog)
{
    const std::string photo = folder_ / "photo.jpg";
    WriteFile(photo, "JFIF");
    ExpectDialog("keyDialog", [&](QWidget& dialog) {
        SaveScreenshot(dialog, "fileBasedKey");
        Type(dialog, "keyFile", QString::fromStdString(photo));
        Click(dialog, "ok");
    });
    const SecretBytes key = RunLong([] { return CreateKeyManager()->AnswerFileKeyRequest(); });
    EXPECT_FALSE(key.empty());
}

} // namespace
