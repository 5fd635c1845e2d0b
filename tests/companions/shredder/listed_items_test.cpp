#include "companions/shredder/windows.h"
#include "engines/crypto/crypto_engines.h"
#include "shred/list_file.h"
#include "support/core/files.h"
#include "support/gui/gui_test.h"

namespace velkarn {
namespace {

class ListedItems : public test::GuiTest {};

TEST_F(ListedItems, GoOnlyAfterAYesAndTheListGoesEitherWay)
{
    RegisterCryptoEngines();
    const test::TempDir dir;
    for (const char* name : {"*", "folder/file", "neighbour"})
        test::WriteFile(dir / name, "contents");
    const auto before = test::Snapshot(dir.path());
    const decltype(before) after{{"neighbour", "contents"}};

    for (const auto& [button, expected] : {std::pair{"no", before}, {"yes", after}}) {
        const xstring folder = xstring::from_native(dir / "");
        const xstring list =
            WriteListFile(u"Shred", {folder + u"*", folder + u"folder", folder + u"missing"});
        ExpectMessage(QString::fromStdString(dir / "folder"), button);
        EXPECT_TRUE(ShredListedItems(list));
        EXPECT_EQ(test::Snapshot(dir.path()), expected);
        EXPECT_FALSE(test::Exists(list.native()));
    }
}

} // namespace
} // namespace velkarn
