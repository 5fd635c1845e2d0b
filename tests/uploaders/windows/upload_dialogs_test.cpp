#include "base/error.h"
#include "support/cloud/fake_cloud.h"
#include "support/core/process.h"
#include "support/gui/gui_test.h"
#include "uploaders/cirrant/cirrant_client.h"
#include "uploaders/windows/upload_dialogs.h"

#include <QProgressBar>

namespace velkarn::uploader {
namespace {

/// The service holds back its answers until the test lets it go on.
class UploadDialogsTest : public test::GuiTest {
protected:
    UploadDialogsTest()
    {
        SetStringOption(StringOption::CirrantAccessToken, test::FakeCloud::kAccessToken);
        test::WriteFile(path, "only copy");
        Hold("account", account_checked, "{}");
        Hold("files/upload", uploaded, R"({"path_display": "/x"})");
    }

    void Hold(const char* target, std::atomic<bool>& until, const char* answer)
    {
        cloud.Override(target, [&until, answer](const test::HttpRequest&) {
            EXPECT_TRUE(test::Eventually([&] { return until.load(); }));
            return answer;
        });
    }

    void Run()
    {
        UploadDialogs dialogs;
        RunUpload({xstring::from_native(path)}, ClientOf<CirrantClient>, dialogs);
    }

    std::atomic<bool> account_checked = false;
    std::atomic<bool> uploaded = false;
    test::FakeCloud cloud;
    test::TempDir folder;
    std::string path = folder / "Documents.ebk";
};

TEST_F(UploadDialogsTest, EscapeAbortsTheSignIn)
{
    ExpectDialog("authorizeDialog", [](QWidget& dialog) { test::PressKey(dialog, Qt::Key_Escape); });
    EXPECT_THAT([&] { Run(); }, testing::ThrowsMessage<app_error>(testing::StrEq("Operation aborted.")));
    account_checked = true;
}

TEST_F(UploadDialogsTest, AbortKeepsTheFileAndStillSignsOut)
{
    ExpectDialog("authorizeDialog", [&](QWidget& dialog) {
        test::SaveScreenshot(dialog, "authorize");
        account_checked = true;
        ASSERT_TRUE(test::WaitUntil([&] { return !dialog.isVisible(); }));
    });
    ExpectDialog("uploadDialog", [&](QWidget& dialog) {
        EXPECT_TRUE(
            test::WaitUntil([&] { return test::Find<QProgressBar>(dialog, "progress").value() == 100; }));
        test::SaveScreenshot(dialog, "upload");
        test::PressKey(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        test::Click(dialog, "keepSignedIn");
        test::Click(dialog, "abort");
        uploaded = true;
    });
    Run();
    EXPECT_EQ(test::ReadFile(path), "only copy");
    EXPECT_EQ(GetStringOption(StringOption::CirrantAccessToken), u"");
    EXPECT_TRUE(cloud.state().revoked);
}

} // namespace
} // namespace velkarn::uploader
