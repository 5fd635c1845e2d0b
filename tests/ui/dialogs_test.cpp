#include "base/error.h"
#include "suite/folders.h"
#include "suite/options.h"
#include "support/core/files.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "ui/about_box.h"
#include "ui/file_chooser.h"
#include "ui/help.h"
#include "ui/text.h"
#include "ui/tip_dialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include <sys/stat.h>

namespace velkarn {
namespace {

using namespace test;

class Dialogs : public GuiTest {
protected:
    /// The name by which the Localization folder reaches a new file of the test's.
    xstring Localized(const std::string& contents)
    {
        WriteFile(folder_ / "file", contents);
        xstring up;
        for (int i = 0; i < 40; ++i)
            up += u"../";
        return up + xstring::from_native(folder_ / "file");
    }

    TempDir folder_;
};

TEST_F(Dialogs, TipsAdvanceWrapAndResume)
{
    const xstring file = Localized("one\n\n \t\n  two   words \nthree\n");
    const auto read_tips = [&](int count) {
        CTipDlg dialog(file, BooleanOption::TipOfTheDay, IntegerOption::LastTip);
        QStringList tips{TextOf(dialog, "tip")};
        while (tips.size() < count) {
            Click(dialog, "next");
            tips << TextOf(dialog, "tip");
        }
        return tips.join('|');
    };
    SetIntegerOption(IntegerOption::LastTip, 5);
    EXPECT_EQ(read_tips(4), "one|two words|three|one");
    EXPECT_EQ(read_tips(1), "two words");
}

TEST_F(Dialogs, UntickingTheBoxSkipsTheTipAtTheNextStart)
{
    ExpectDialog("tipDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "tip");
        Click(dialog, "showAtStartup");
        Click(dialog, "close");
    });
    ShowTipAtStartup();
    ShowTipAtStartup();
}

TEST_F(Dialogs, AMissingTipsFileIsReportedOnce)
{
    ExpectMessage(Text("TIPS.ERR_NO_FILE"));
    const CTipDlg dialog(u"Missing.txt", BooleanOption::TipOfTheDay, IntegerOption::LastTip);
    EXPECT_EQ(TextOf(dialog, "tip"), Text("TIPS.ERR_NO_FILE"));
    EXPECT_FALSE(Find(dialog, "next").isEnabled());
}

TEST_F(Dialogs, AboutBoxShowsTheProductAndAParsedDate)
{
    EXPECT_EQ(ParseReleaseDate("Oct  8 2019"), QDate(2019, 10, 8));
    EXPECT_THROW(ParseReleaseDate("Okt 18 2019"), win_error);
    ExpectDialog("aboutBox", [](QWidget& box) {
        SaveScreenshot(box, "about");
        EXPECT_EQ(TextOf(box, "product"), "Velkarn");
        // The version of Velkarn 8, whose name the console banner and the file types carry too.
        EXPECT_THAT(TextOf(box, "version").toStdString(),
                    testing::MatchesRegex("8\\.[0-9]+(\\.[0-9]+[a-z]?)?"));
        EXPECT_THAT(TextOf(box, "releaseDate").toStdString(),
                    testing::MatchesRegex("[A-Z][a-z]+ [0-9]+, 2..."));
        Click(box, "ok");
    });
    ShowAboutBox();
}

TEST_F(Dialogs, ChoosersCompleteOnlyNewNamesAndAskAboutTheCompletedOne)
{
    const auto path = [&](const char* name) { return xstring::from_native(folder_ / name); };
    const FileChoice choice{"Save", {{"Key files", "*.kf"}}, path(""), "kf"};
    WriteFile(folder_ / "taken.kf", "key");
    WriteFile(folder_ / "bare", "key");

    ExpectChooser("taken");
    ExpectMessage("taken.kf", "no");
    ExpectChooser("new");
    EXPECT_EQ(ChooseFileToSave(choice), path("new.kf"));

    ExpectChooser("bare");
    EXPECT_EQ(ChooseFileToOpen(choice), path("bare"));

    bool read_only = false;
    ExpectDialog("fileChooser", [](QWidget& chooser) {
        SaveScreenshot(chooser, "chooser");
        Click(chooser, "readOnly");
        Type(chooser, "fileNameEdit", "taken.kf");
        static_cast<QDialog&>(chooser).accept();
    });
    EXPECT_EQ(ChooseAnyFile(choice, &read_only), path("taken.kf"));
    EXPECT_TRUE(read_only);
}

TEST_F(Dialogs, AnOpenChooserThatCompletesNamesFromTheFilterStillTakesOnlyAFileThatExists)
{
    const auto path = [&](const char* name) { return xstring::from_native(folder_ / name); };
    const FileChoice choice{
        .title = "Open", .filters = {{"Backups", "*.ebk"}}, .start = path(""), .extension_from_filter = true};
    WriteFile(folder_ / "box.ebk", "box");

    ExpectChooser("gone");
    ExpectMessage(Text("UI.ERR_NO_SUCH_FILE", path("gone.ebk")));
    ExpectChooser("box");
    EXPECT_EQ(ChooseFileToOpen(choice), path("box.ebk"));
}

TEST_F(Dialogs, HelpAndLinksReachTheDesktopsOpener)
{
    WriteFile(folder_ / "xdg-open", "#!/bin/sh\necho \"$1\" >>\"${0%/*}/opened\"\n");
    chmod((folder_ / "xdg-open").c_str(), S_IRWXU);
    qputenv("PATH", QByteArray::fromStdString(folder_.path()) + ':' + qgetenv("PATH"));
    const auto opened = [&](const std::string& ending) {
        return Eventually([&] {
            return Exists(folder_ / "opened") && ReadFile(folder_ / "opened").ends_with(ending + '\n');
        });
    };

    ShowHelp();
    EXPECT_TRUE(opened("/Localization/Help/index.htm"));
    for (const char* shipped : {"home.url", "customer.url", "support.url"})
        EXPECT_NO_THROW(OpenWebLink(shipped));
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(ReadFile(folder_ / "opened"), '\n') == 4; }));
    OpenWebLink(Localized("[InternetShortcut]\r\nurl=https://example.org/a%20b\r\n"));
    EXPECT_TRUE(opened("https://example.org/a%20b"));
    EXPECT_THROW(ShowHelp(u"Missing.htm"), generic_error);
}

} // namespace
} // namespace velkarn
