#include "yubikeylist/main_frame.h"

#include "engines/engines.h"
#include "platform/io_faults.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "support/keys/scripted_key_prompts.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/storage/storages.h"
#include "ui/text.h"

#include <QAction>
#include <QMessageBox>

#include <cstring>

namespace test {
namespace {

using namespace velkarn;
using testing::ElementsAre;
using testing::IsEmpty;

class Tokmere : public GuiTest {
protected:
    Tokmere()
    {
        RegisterEngines();
        WriteFile(folder_ / "log.csv", YubikeyLogLine(YubikeySecret(1)) +
                                           YubikeyLogLine(YubikeySecret(2), 1) +
                                           YubikeyLogLine(YubikeySecret(3)));
        ShowWindow(frame_);
    }

    QString At(std::string_view name) const { return QString::fromStdString(folder_ / name); }
    QTreeWidget& View() const { return Find<QTreeWidget>(frame_, "records"); }
    bool Enabled(const char* action) const { return Find<QAction>(frame_, action).isEnabled(); }

    /// Runs a command that chooses a file; `then` announces what follows the chooser.
    void Run(
        const char* action, const char* file, const std::function<void()>& then = [] {})
    {
        user_.answers.clear();
        user_.AddPassword(kPassword);
        ExpectChooser(At(file));
        then();
        Trigger(frame_, action);
    }

    void Close(const char* answer)
    {
        ExpectMessage("Save changes to list.yl?", answer);
        Trigger(frame_, "close");
    }

    void Select(std::initializer_list<int> rows) const
    {
        View().clearSelection();
        for (const int row : rows)
            View().topLevelItem(row)->setSelected(true);
    }

    void Edit(int row, const QString& name, const QString& access)
    {
        Select({row});
        ExpectDialog("editKeyDialog", [=](QWidget& dialog) {
            Type(dialog, "name", name);
            Choose(dialog, "access", access);
            Click(dialog, "ok");
        });
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < View().topLevelItemCount(); ++i) {
            const QTreeWidgetItem& row = *View().topLevelItem(i);
            rows << QStringList{row.text(0), row.text(1), row.text(2), row.text(3).section('/', -1)}.join(
                '|');
        }
        return rows;
    }

    TempDir folder_;
    ScriptedKeyPrompts user_;
    StandInYubikey device_;
    tokmere::CMainFrame frame_;
};

TEST_F(Tokmere, TheAnswerAtClosingDecidesWhatIsKept)
{
    EXPECT_FALSE(Enabled("addLog"));
    Run("new", "list");
    EXPECT_FALSE(Enabled("export"));
    Trigger(frame_, "close");
    Run("new", "list", [&] { ExpectMessage("already exists"); });
    Run("addLog", "log.csv");
    Edit(1, "  Spare   key ", "Read-only");
    Trigger(frame_, "edit");
    const QStringList rows = Rows();
    EXPECT_THAT(rows, ElementsAre(" (no name)||Full|log.csv", "Spare key||Read-only|log.csv",
                                  " (no name)||Full|log.csv"));

    Close("cancel");
    {
        const platform::IoFault full_disk(platform::Io::Write, 1, platform::FaultEffect::FailFromThenOn,
                                          ENOSPC);
        ExpectMessage("Save changes", "yes");
        ExpectMessage(std::strerror(ENOSPC));
        EXPECT_FALSE(frame_.close());
    }
    EXPECT_EQ(Rows(), rows);
    Close("yes");
    EXPECT_THAT(Rows(), IsEmpty());

    Run("open", "list.yl");
    EXPECT_EQ(Rows(), rows);
    Select({0, 2});
    EXPECT_FALSE(Enabled("edit"));
    ExpectMessage("Delete the selected", "yes");
    Trigger(frame_, "delete");
    EXPECT_THAT(Rows(), ElementsAre(rows[1]));
    Close("no");

    user_.AddPassword(kPassword);
    Trigger(frame_, "recent1");
    EXPECT_EQ(Rows(), rows);
}

TEST_F(Tokmere, ARefusedNameComesBackInTheEditorToBeMended)
{
    Run("new", "list");
    Run("addLog", "log.csv");
    Edit(1, "Spare key", "Full");
    Trigger(frame_, "edit");

    Select({0});
    ExpectDialog("editKeyDialog", [](QWidget& dialog) {
        Type(dialog, "name", " Spare  key");
        Choose(dialog, "access", "Read-only");
        Click(dialog, "ok");
    });
    ExpectMessage("already in use");
    ExpectDialog("editKeyDialog", [](QWidget& dialog) {
        EXPECT_EQ(TextOf(dialog, "name"), " Spare  key");
        Type(dialog, "name", "Main key");
        Click(dialog, "ok");
    });
    Trigger(frame_, "edit");
    EXPECT_THAT(Rows(), ElementsAre("Main key||Read-only|log.csv", "Spare key||Full|log.csv",
                                    " (no name)||Full|log.csv"));
}

TEST_F(Tokmere, AnUnaskedEndKeepsTheChanges)
{
    Run("new", "list");
    Run("addLog", "log.csv");
    const QStringList rows = Rows();
    frame_.SaveUnattended();
    EXPECT_THAT(Rows(), IsEmpty());
    Run("open", "list.yl");
    EXPECT_EQ(Rows(), rows);
}

TEST_F(Tokmere, AReadOnlyListRefusesChanges)
{
    Run("open", "list", [&] { ExpectMessage("does not exist"); });
    Run("addLog", "log.csv");
    Close("yes");
    user_.AddPassword(kPassword);
    frame_.OpenDocumentFile(FromQt(At("list.yl")), true);
    const QStringList rows = Rows();
    EXPECT_FALSE(Enabled("addUsb") || Enabled("addDump") || Enabled("addLog"));

    Edit(0, "Renamed", "Full");
    ExpectMessage("read");
    Trigger(frame_, "edit");
    ExpectMessage("Delete the selected", "yes");
    ExpectMessage("read");
    Trigger(frame_, "delete");
    EXPECT_EQ(Rows(), rows);

    Run("new", "other");
    EXPECT_TRUE(Enabled("addLog"));
}

TEST_F(Tokmere, AnExportedDumpFillsAnotherListAndOpensAContainer)
{
    Run("new", "list");
    ExpectMessage(Text("KM.YKERR_NO_DEVICE"));
    Trigger(frame_, "addUsb");
    Run("addLog", "list.yl", [&] { ExpectMessage(Text("KM.YUBILIST_ERR_NO_SECRETS")); });
    Run("addDump", "log.csv", [&] { ExpectMessage(Text("KM.YKERR_NOT_DUMP")); });
    EXPECT_EQ(frame_.windowTitle(), "list.yl - Velkarn Tokmere");

    Run("addLog", "log.csv");
    device_.Plug(YubikeySecret(4));
    Trigger(frame_, "addUsb");
    QStringList rows = Rows();
    EXPECT_EQ(rows.back(), "|1234567|Full|USB");

    const std::string list_file = ReadFile(folder_ / "list.yl");
    Run("export", "list.yl", [&] {
        ExpectMessage("Replace it?", "yes");
        ExpectDialog("messageBox", [](QWidget& box) {
            EXPECT_EQ(box.windowTitle(), Text("KM.TITLE"));
            EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(),
                        testing::StartsWith(Text("KM.YUBILIST_ERR_EXPORT_OVER_LIST").toStdString()));
            Click(box, "ok");
        });
    });
    EXPECT_EQ(ReadFile(folder_ / "list.yl"), list_file);
    WriteFile(folder_ / "keys.yld", "old");
    Run("export", "keys", [&] { ExpectMessage("Replace it?", "yes"); });
    Close("no");

    Run("new", "other");
    Run("addDump", "keys.yld");
    rows.back() = " (no name)|1234567|Full|";
    EXPECT_EQ(Rows(), rows);

    const Launch launch{.folder = folder_.path(), .environment = {StandInYubikey::Environment()}};
    const std::string consolan = ProgramPath("Consolan");
    device_.Plug(YubikeySecret(3));
    ASSERT_EQ(RunCommand({consolan, "-E", "-I", "log.csv", "-O", "x.edc", "-Ky"}, launch).exit_code, 0);
    device_.Unplug();
    EXPECT_EQ(RunCommand({consolan, "-D", "x.edc", "-T", "out", "-Kd", "keys.yld"}, launch).exit_code, 0);
    EXPECT_EQ(ReadFile(folder_ / "out/log.csv"), ReadFile(folder_ / "log.csv"));
}

} // namespace
} // namespace test
