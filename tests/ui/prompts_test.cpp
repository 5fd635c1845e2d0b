#include "base/xfile.h"
#include "suite/callbacks.h"
#include "suite/options.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QApplication>
#include <QLineEdit>

namespace velkarn {
namespace {

using namespace test;
using WindowPrompts = GuiTest;

void PressEscape(QWidget& dialog)
{
    PressKey(dialog, Qt::Key_Escape);
}

TEST_F(WindowPrompts, ProgressWindowFollowsTheWorkAndCancelStopsIt)
{
    ExpectDialog("progressWindow", [](QWidget& window) {
        ASSERT_TRUE(WaitUntil([&] { return TextOf(window, "firstBar") == "99%"; }));
        EXPECT_EQ(TextOf(window, "secondBar"), "100%");
        EXPECT_EQ(TextOf(window, "text"), "/home/a/report.odt");
        SaveScreenshot(window, "progress");
        Click(window, "cancel");
        EXPECT_TRUE(window.isVisible());
    });
    RunLong([] {
        const auto window = GetPrompts().OpenProgressWindow(u"Encrypting", true);
        window->SetText(u"/home/a/report.odt");
        window->SetProgress(0, 1500);
        window->SetProgress(995, 1500);
        EXPECT_TRUE(Eventually([&] { return window->cancelled(); }));
    });
    EXPECT_EQ(FindWindow("progressWindow"), nullptr);
}

TEST_F(WindowPrompts, ProgressWindowOpensWhereTheUserLeftIt)
{
    // The options' default place is a place like any other.
    for (const QPoint place : {QPoint(120, 90), QPoint(30, 30)}) {
        {
            const auto holder = GetPrompts().OpenProgressWindow(u"First", false);
            QWidget& window = *FindWindow("progressWindow");
            ShowWindow(window);
            window.move(place);
        }
        EXPECT_EQ(GetIntegerOption(IntegerOption::EncryptionProgressX), place.x());
        EXPECT_EQ(GetIntegerOption(IntegerOption::EncryptionProgressY), place.y());
        const auto holder = GetPrompts().OpenProgressWindow(u"Second", false);
        EXPECT_EQ(FindWindow("progressWindow")->pos(), place);
    }
}

TEST_F(WindowPrompts, NoticesStepBackWhileAQuestionIsAsked)
{
    const auto box = GetPrompts().OpenWorkingBox(u"Opening the container...");
    ASSERT_TRUE(WaitUntil([] { return FindWindow("workingBox"); }));
    SaveScreenshot(*FindWindow("workingBox"), "working");
    auto holder = GetPrompts().OpenProgressWindow(u"Decrypting", false);
    const QWidget& progress = *FindWindow("progressWindow");

    ExpectDialog("messageBox", [&](QWidget& question) {
        EXPECT_TRUE(WaitUntil([&] { return progress.windowOpacity() < 1 && !FindWindow("workingBox"); }));
        Click(question, "yes");
    });
    EXPECT_TRUE(RunLong([] { return AskYesNo("Go on?"); }));
    EXPECT_TRUE(WaitUntil([&] { return progress.windowOpacity() == 1; }));

    holder.reset();
    EXPECT_TRUE(WaitUntil([] { return FindWindow("workingBox"); }));
    box->show(false);
    EXPECT_TRUE(WaitUntil([] { return !FindWindow("workingBox"); }));
}

TEST_F(WindowPrompts, DismissingAQuestionNeverAgrees)
{
    for (const auto& [choices, dismissed] : {std::pair{Choices::OkCancel, Answer::Cancel},
                                             {Choices::YesNo, Answer::No},
                                             {Choices::YesNoCancel, Answer::Cancel}}) {
        ExpectDialog("messageBox", PressEscape);
        EXPECT_EQ(Ask("Save?", choices), dismissed);
    }
    ExpectMessage("Save?", "no");
    EXPECT_EQ(Ask("Save?", Choices::YesNoCancel), Answer::No);
    ExpectDialog("messageBox", [](QWidget& box) { PressKey(box, Qt::Key_Return); });
    EXPECT_FALSE(AskYesNo("Shred?", {.default_no = true}));
}

TEST_F(WindowPrompts, ErrorBoxAbortsUnlessToldToIgnore)
{
    const auto ask = [] {
        return RunLong(
            [] { return ShowErrorBox(u"/home/a/report.odt", win_error(ErrorCode::AccessDenied)); });
    };
    for (const auto& [button, answer] : {std::pair{"ignore", ErrorAnswer::Ignore},
                                         {"ignoreAll", ErrorAnswer::IgnoreAll},
                                         {"abort", ErrorAnswer::Abort}}) {
        ExpectDialog("errorBox", button);
        EXPECT_EQ(ask(), answer) << button;
    }
    ExpectDialog("errorBox", PressEscape);
    EXPECT_EQ(ask(), ErrorAnswer::Abort);
    // Each button has a letter of its own, although two begin with the same one.
    ExpectDialog("errorBox", [](QWidget& box) { PressKey(box, Qt::Key_A, Qt::AltModifier); });
    EXPECT_EQ(ask(), ErrorAnswer::IgnoreAll);
    ExpectDialog("errorBox", [](QWidget& box) {
        SaveScreenshot(box, "error");
        box.close();
    });
    EXPECT_EQ(ask(), ErrorAnswer::Abort);
}

TEST_F(WindowPrompts, BoxesSayWhatFailedInWordsAndNotByTheCallsName)
{
    const std::pair<QString, QString> cases[] = {
        {"xfile::open : /a/b.edc\nPermission denied",
         Text("UI.ERR_OPEN_FILE") + "\n/a/b.edc\nPermission denied"},
        {"Shredding queue : /q\nNo space", Text("UI.ERR_SHRED_QUEUE") + "\n/q\nNo space"},
        {"It failed.\nDirCreate : x/y", "It failed.\n" + Text("UI.ERR_CREATE_FOLDER") + "\nx/y"},
        {"WatchTermination : \nToo many files", "Too many files"},
        {"IEncryptedDirectory : No folder to extract to.", "No folder to extract to."},
        {"CheckFolder: Refused.", "Refused."},
        {"Size on disk: 5 KB\nURL: x\nNote : y\n\nPerchel: z",
         "Size on disk: 5 KB\nURL: x\nNote : y\n\nPerchel: z"},
        // What the user wrote or a server said keeps its first word, however much like code it looks.
        {"Invalid dataset script command.\nIncludePath: /data",
         "Invalid dataset script command.\nIncludePath: /data"},
        {"GetAccessToken: Nimbrel returned error: invalid_grant\ninvalid_grant: The code has expired.",
         "Nimbrel returned error: invalid_grant\ninvalid_grant: The code has expired."},
        {"CScanner::GetKey : Got no key.", "Got no key."},
        // With the name taken off, what is left begins a sentence, but a name or a path keeps its letters.
        {"GetAccessToken: failed to connect to localhost:1.\nrefused",
         "Failed to connect to localhost:1.\nrefused"},
        {"parse_http_header: invalid header.", "Invalid header."},
        {"CheckFolder: /a/b\nx", "/a/b\nx"},
        {"CheckFolder: eÿ.txt is gone", "eÿ.txt is gone"},
        {"CheckFolder: invalid_grant", "invalid_grant"},
    };
    for (const auto& [text, plain] : cases) {
        ExpectMessage(plain);
        ShowError(text);
    }

    const TempDir folder;
    ExpectDialog("errorBox", [&](QWidget& box) {
        EXPECT_EQ(TextOf(box, "error"), Text("UI.ERR_OPEN_FILE") + '\n' +
                                            QString::fromStdString(folder / "gone") +
                                            "\nNo such file or directory");
        Click(box, "abort");
    });
    RunLong([&] {
        try {
            const xfile file(xstring::from_native(folder / "gone"), Access::Read, Disposition::OpenExisting,
                             Share::Read);
        } catch (const win_error& error) {
            ShowErrorBox(u"elsewhere", error);
        }
    });
}

TEST_F(WindowPrompts, BoxesShowTheirWholeTextInALargerFontToo)
{
    // A long path has no blank at which to wrap; a sentence has many.
    const QString path = "/home/someone/" + QString(30, 'x') + "/" + QString(60, 'y') + ".txt";
    const QString sentence =
        "Shred these items for good? Folders go with everything in them, and nothing can be "
        "recovered afterwards.\n\n" +
        path;
    const QFont usual = QApplication::font();
    for (const double scale : {1.0, 1.5, 2.0}) {
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * scale);
        QApplication::setFont(larger);
        const auto whole = [&](QWidget& box) {
            EXPECT_THAT(CutOffLabels(box), testing::IsEmpty()) << scale;
            PressEscape(box);
        };
        ExpectDialog("messageBox", whole);
        AskYesNo(sentence, {.severity = Severity::Warning, .default_no = true});
        ExpectDialog("errorBox", whole);
        RunLong([&] { ShowErrorBox(u"object", app_error(FromQt(sentence))); });
    }
    QApplication::setFont(usual);
}

NameConflict Conflict(bool existing_is_older)
{
    constexpr std::int64_t kTime = 1'700'000'000;
    return {{u"report.odt", {kTime}, 12'345}, {u"/home/a/report.odt", {kTime - existing_is_older}, 10'000}};
}

TEST_F(WindowPrompts, ReplaceButtonsActAsLabelled)
{
    using enum ReplaceAnswer;
    struct Case {
        const char* button;
        std::vector<ReplaceAnswer> answers; ///< To an older file, then to one of the same age.
    };
    for (const Case& test : std::vector<Case>{{"replace", {Replace}},
                                              {"replaceOlder", {Replace}},
                                              {"versioned", {Versioned}},
                                              {"skip", {Skip}},
                                              {"cancel", {Cancel}},
                                              {"replaceAll", {Replace, Replace}},
                                              {"replaceAllOlder", {Replace, Skip}},
                                              {"skipAll", {Skip, Skip}}}) {
        zad::ReplaceCallbackClass callback;
        ExpectDialog("replaceDialog", test.button);
        for (std::size_t i = 0; i < test.answers.size(); ++i) {
            NameConflict conflict = Conflict(i == 0);
            EXPECT_EQ(RunLong([&] { return callback(conflict); }), test.answers[i]) << test.button;
        }
    }
}

TEST_F(WindowPrompts, RenameInsistsOnAUsableNameAndCancelGoesBack)
{
    ExpectDialog("replaceDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "replace");
        PressKey(dialog, Qt::Key_Return);
        Click(dialog, "rename");
    });
    ExpectDialog("renameDialog", PressEscape);
    ExpectDialog("replaceDialog", "rename");
    ExpectDialog("renameDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "rename");
        EXPECT_EQ(TextOf(dialog, "name"), "report.odt");
        for (const char* name : {"../up", " second.odt "}) {
            Type(dialog, "name", name);
            Click(dialog, "ok");
        }
    });
    ExpectMessage(Text("ZAD.ERROR_INVALID_CHARS"));

    NameConflict conflict = Conflict(true);
    EXPECT_EQ(RunLong([&] { return zad::ReplaceCallbackClass()(conflict); }), ReplaceAnswer::Rename);
    EXPECT_EQ(conflict.new_name, u"second.odt");
}

TEST_F(WindowPrompts, LongNamesLoseTheirMiddleAndLeaveTheDialogNarrow)
{
    ReplaceQuestion question{.title = u"Title", .line1 = u"start" + xstring(3000, u'x') + u"end"};
    question.buttons = {ReplaceButton::Replace, ReplaceButton::Skip};
    ExpectDialog("replaceDialog", [](QWidget& dialog) {
        const QString shown = Find<ElidedLabel>(dialog, "line1").ShownText();
        EXPECT_TRUE(shown.startsWith("start") && shown.endsWith("end") && shown.size() < 200);
        PressEscape(dialog);
    });
    EXPECT_EQ(ShowReplaceDialog(question), ReplaceButton::Cancel);
}

} // namespace
} // namespace velkarn
