#include "dastrel_fixture.h"

#include <QTreeWidget>

#include <sys/stat.h>

namespace velkarn::dastrel {
namespace {

using dslib::key_kind;
using test::Choose;
using test::Find;
using test::Path;
using PropertiesTest = DastrelTest;

TEST_F(PropertiesTest, EachKindOfKeyTakesItsOwnRows)
{
    const xstring key = Path(folder / "key.kf");
    const xstring log = Path(folder / "log.csv");
    test::WriteFile(log.native(), "");
    Open("Password=pw\nKeyFile=" + folder / "key.kf");
    Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_BY_HANDLE"));
    // Nothing else tells a newcomer what a handle is.
    EXPECT_THAT(Find<QLineEdit>(child(), "handle").placeholderText().toStdString(),
                testing::HasSubstr("Cellarin"));
    test::Type(child(), "handle", "name");
    Choose(child(), "keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST"));
    Enter("yubikeyList", log.native());

    const std::tuple<const char*, key_kind, xstring, xstring> cases[] = {
        {"DASTREL.PROP_KEY_MATERIAL_ASK_USER", key_kind::none, {}, {}},
        {"DASTREL.PROP_KEY_MATERIAL_PASSWORD", key_kind::password, u"pw", {}},
        {"DASTREL.PROP_KEY_MATERIAL_BY_HANDLE", key_kind::handle, u"name", {}},
        {"DASTREL.PROP_KEY_MATERIAL_BINARY_KEY", key_kind::key_file, {}, key},
        {"DASTREL.PROP_KEY_MATERIAL_PROTECTED_KEY", key_kind::protected_key, u"pw", key},
        {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY", key_kind::yubikey, {}, {}},
        {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_PASSWORD", key_kind::yubikey_password, u"pw", {}},
        {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST", key_kind::yubikey, {}, log},
        {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST_PASSWORD", key_kind::yubikey_password, u"pw", log},
    };
    for (const auto& [choice, kind, password, file] : cases) {
        Choose(child(), "keyMaterial", Text(choice));
        EXPECT_EQ(std::tie(job().key_kind, job().password, job().key_file), std::tie(kind, password, file))
            << choice;
    }
    test::Trigger(frame, "save");
    test::Trigger(frame, "close");
    test::Trigger(frame, "recent1");
    EXPECT_EQ(test::TextOf(child(), "keyMaterial"), Text("DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST_PASSWORD"));
    EXPECT_FALSE(Find(child(), "keyFile").isEnabled());
}

TEST_F(PropertiesTest, ARejectedPathGivesWayToTheJobs)
{
    Open("KeyFile=/old.kf\nTargetDir=/old");
    for (const auto& [row, typed, kept] :
         {std::tuple{"keyFile", folder.path(), "/old.kf"}, {"targetFolder", folder / "absent", "/old"}}) {
        ExpectMessage(QString::fromStdString(typed));
        Enter(row, typed);
        EXPECT_EQ(test::TextOf(child(), row), kept);
    }
    EXPECT_FALSE(document().IsModified());

    Enter("targetFolder", "?:/Backups");
    EXPECT_EQ(job().target_dir, u"?:/Backups/");
}

TEST_F(PropertiesTest, TheListRowsReachTheScript)
{
    const xstring uploader = dslib::GetUploaderDir() + u"Courier.sh";
    test::WriteFile(uploader.native(), "#!/bin/sh\n");
    ASSERT_EQ(chmod(uploader.native().c_str(), 0755), 0);
    Open("TargetDir=/old");
    std::remove(uploader.native().c_str());
    Choose(child(), "fileExists", Text("DASTREL.PROP_FILE_EXISTS_UPDATE"));
    Choose(child(), "errors", Text("DASTREL.PROP_ERROR_IGNORE"));
    Choose(child(), "shredAfter", Text("COMMON.YES"));
    Choose(child(), "target", "Courier");
    EXPECT_FALSE(Find(child(), "targetFolder").isEnabled());
    test::Trigger(frame, "save");
    EXPECT_THAT(test::ReadFile(folder / "Job.bk"),
                testing::HasSubstr("TargetDir=Courier.sh\r\nShredAfter=Yes\r\nNaming=Name\r\n"
                                   "NameCoflictResolve=Update\r\nProcessErrors=Ignore"));
    Choose(child(), "target", Text("DASTREL.PROP_TARGET_LOCAL"));
    EXPECT_EQ(job().target_dir, u"/old");
}

TEST_F(PropertiesTest, MasksAreAddedEditedAndRemoved)
{
    Open("IncludeMask=*.doc\nIncludeMask=*.txt");
    QWidget& page = Find(child(), "includes");
    auto& list = Find<QTreeWidget>(page, "masks");
    const auto answer = [&](const char* button, const QString& mask) {
        ExpectDialog("fileMaskDialog", [mask](QWidget& dialog) {
            test::Type(dialog, "mask", mask);
            test::Click(dialog, "ok");
        });
        test::Click(page, button);
    };
    answer("add", ".DOC");
    list.setCurrentItem(list.topLevelItem(0));
    answer("edit", "*.Doc");
    EXPECT_FALSE(document().IsModified());

    answer("edit", "*.txt");
    EXPECT_EQ(list.topLevelItemCount(), 1);
    test::Click(page, "remove");
    EXPECT_FALSE(Find(page, "remove").isEnabled() || Find(page, "edit").isEnabled());

    ExpectDialog("fileMaskDialog", [](QWidget& dialog) {
        test::Type(dialog, "mask", " /");
        EXPECT_FALSE(Find(dialog, "ok").isEnabled());
        auto& extensions = Find<QTreeWidget>(dialog, "extensions");
        extensions.setCurrentItem(extensions.findItems(".png", Qt::MatchExactly).at(0));
        test::Click(dialog, "ok");
    });
    ExpectMessage(Text("DASTREL.ERR_INVALID_MASK_CHAR"));
    test::Click(page, "add");
    EXPECT_EQ(document().include_masks(), dslib::MaskSet{u"*.png"});
    EXPECT_TRUE(document().IsModified());
}

} // namespace
} // namespace velkarn::dastrel
