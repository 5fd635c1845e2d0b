#include "companions/wizard/new_script.h"

#include "base/path.h"
#include "dataset/lib/script.h"
#include "suite/velkarn_error.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"
#include "ui/text.h"

namespace velkarn::wizard {
namespace {

using dslib::DatasetFile;
using dslib::DatasetPath;
using Wizard = test::GuiTest;

TEST_F(Wizard, TakesTheKindFromItsArgument)
{
    EXPECT_EQ(ParseKind({}), std::nullopt);
    EXPECT_EQ(ParseKind({u"NewBackup"}), DatasetFile::BackupScript);
    EXPECT_EQ(ParseKind({u"newfileset"}), DatasetFile::FilesetScript);
    EXPECT_THROW(ParseKind({u"New"}), velkarn_error);
    EXPECT_THROW(ParseKind({u"NewBackup", u"Letters"}), velkarn_error);
}

TEST_F(Wizard, WritesAnEmptyScriptOfTheGivenOrChosenKind)
{
    const auto create = [&](std::optional<DatasetFile> kind, const QString& name, const char* choice) {
        ExpectDialog("newScriptDialog", [&](QWidget& dialog) {
            EXPECT_FALSE(test::Find(dialog, "ok").isEnabled());
            if (choice)
                test::Click(dialog, choice);
            test::Type(dialog, "name", name);
            test::Click(dialog, "ok");
        });
        return CreateScript(kind).value();
    };
    const xstring backup = create(DatasetFile::BackupScript, " Tax  2.0 ", nullptr);
    EXPECT_EQ(backup, DatasetPath(DatasetFile::BackupScript, u"Tax 2.0"));
    EXPECT_EQ(dslib::ReadBackupScript(backup).job.naming, dslib::naming::name_date);

    const xstring fileset = create(std::nullopt, "Diary", "fileset");
    EXPECT_EQ(fileset, DatasetPath(DatasetFile::FilesetScript, u"Diary"));
    EXPECT_NO_THROW(dslib::ReadFilesetScript(fileset));
}

TEST_F(Wizard, NeverTakesTheNameOfAScriptOrOfAnEncryptedFileset)
{
    const std::tuple<DatasetFile, DatasetFile, const char*> cases[] = {
        {DatasetFile::BackupScript, DatasetFile::BackupScript, "one"},
        {DatasetFile::FilesetScript, DatasetFile::FilesetScript, "two"},
        {DatasetFile::FilesetScript, DatasetFile::EncryptedFileset, "three"}};
    for (const auto& row : cases) {
        const xstring taken = DatasetPath(std::get<1>(row), std::get<2>(row));
        test::WriteFile(taken.native(), "precious");
        const auto before = test::Snapshot(ParentDir(taken).native());
        ExpectDialog("newScriptDialog", [&](QWidget& dialog) {
            test::Type(dialog, "name", std::get<2>(row));
            test::Click(dialog, "ok");
            test::Click(dialog, "cancel");
        });
        ExpectMessage(ToQt(taken));
        EXPECT_EQ(CreateScript(std::get<0>(row)), std::nullopt);
        EXPECT_EQ(test::Snapshot(ParentDir(taken).native()), before);
    }
}

TEST_F(Wizard, TakesNoNameThatTheFolderCannotHold)
{
    const QString too_long(255 - 3, u'f');
    ExpectDialog("newScriptDialog", [&](QWidget& dialog) {
        for (const QString& name : {QString(".."), too_long}) {
            test::Type(dialog, "name", name);
            test::Click(dialog, "ok");
        }
        test::Click(dialog, "cancel");
    });
    ExpectMessage(Text("ZAD.ERROR_RESERVED_NAME"));
    ExpectMessage(Text("ZAD.ERROR_NAME_TOO_LONG"));
    EXPECT_EQ(CreateScript(DatasetFile::FilesetScript), std::nullopt);
    EXPECT_TRUE(dslib::ListDatasets(DatasetFile::FilesetScript).empty());
}

TEST_F(Wizard, CutsNoTextOffWhenMadeSmall)
{
    ExpectDialog("newScriptDialog", [&](QWidget& dialog) {
        dialog.resize(1, 1);
        EXPECT_TRUE(test::WaitUntil([&] { return dialog.size() == dialog.minimumSize(); }));
        EXPECT_THAT(test::CutOffLabels(dialog), testing::IsEmpty());
        test::Click(dialog, "cancel");
    });
    EXPECT_EQ(CreateScript(std::nullopt), std::nullopt);
}

} // namespace
} // namespace velkarn::wizard
