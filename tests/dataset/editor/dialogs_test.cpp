#include "dataset/editor/dataset_dialogs.h"
#include "dataset/editor/file_mask_dialog.h"
#include "support/gui/gui_test.h"
#include "ui/text.h"

namespace velkarn::dastrel {
namespace {

using dslib::DatasetFile;
using Dialogs = test::GuiTest;

struct Refusals {
    const char* dialog;
    const char* edit;
    std::vector<std::pair<QString, const char*>> refused; ///< What is typed, and the key of the message.
    QString good;
    std::function<std::optional<xstring>()> ask;
    xstring result;
};

TEST_F(Dialogs, ANameOrAMaskIsOneNameThatAFileCanHave)
{
    // The limit is in bytes, and a fileset's name must leave room for ".efs" as well as for ".fs".
    const QString fileset(255 - 4, u'f');
    const QString backup(126, u'é');
    const Refusals cases[] = {
        {"saveAsDialog",
         "name",
         {{" . ", "ZAD.ERROR_RESERVED_NAME"},
          {"..", "ZAD.ERROR_RESERVED_NAME"},
          {fileset + u'f', "ZAD.ERROR_NAME_TOO_LONG"}},
         fileset,
         [] { return AskWhereToSave(DatasetFile::FilesetScript, u"Set"); },
         dslib::DatasetPath(DatasetFile::FilesetScript, FromQt(fileset))},
        {"saveAsDialog",
         "name",
         {{backup + u'é', "ZAD.ERROR_NAME_TOO_LONG"}},
         backup,
         [] { return AskWhereToSave(DatasetFile::BackupScript, u"Job"); },
         dslib::DatasetPath(DatasetFile::BackupScript, FromQt(backup))},
        {"fileMaskDialog",
         "mask",
         {{".", "ZAD.ERROR_RESERVED_NAME"},
          {" .. ", "ZAD.ERROR_RESERVED_NAME"},
          {QString(256, u'm'), "ZAD.ERROR_NAME_TOO_LONG"}},
         "..*",
         [] { return AskFileMask(); },
         u"..*"},
    };
    for (const Refusals& test : cases) {
        ExpectDialog(test.dialog, [&](QWidget& dialog) {
            for (const auto& [typed, key] : test.refused) {
                test::Type(dialog, test.edit, typed);
                test::Click(dialog, "ok");
                EXPECT_EQ(test::TextOf(dialog, test.edit), typed);
            }
            test::Type(dialog, test.edit, test.good);
            test::Click(dialog, "ok");
        });
        for (const auto& [typed, key] : test.refused)
            ExpectMessage(Text(key));
        EXPECT_EQ(test.ask(), test.result) << test.dialog;
    }
}

} // namespace
} // namespace velkarn::dastrel
