#include "companions/tessaly/forced.h"
#include "companions/tessaly/page.h"
#include "companions/tessaly/pages.h"
#include "ui/dialogs.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace velkarn::tessaly {
namespace {

using enum BooleanOption;

/// The key prompt reads these two options from the user's layer alone.
void AddPasswordDisplay(Page& page)
{
    enum Display { kOnRequest, kHidden, kShown };
    const Display current = !GetBooleanOption(PasswordForcedState, OptionLayer::User)  ? kOnRequest
                            : GetBooleanOption(PasswordForcedShown, OptionLayer::User) ? kShown
                                                                                       : kHidden;
    auto* list = Named(new QComboBox(&page), "passwordDisplay");
    FillList(list,
             {{kOnRequest, Text("TESSALY.PASSWORD_ON_REQUEST")},
              {kHidden, Text("TESSALY.PASSWORD_HIDDEN")},
              {kShown, Text("TESSALY.PASSWORD_SHOWN")}},
             current, {});
    page.AddRow(Text("TESSALY.PASSWORD_DISPLAY"), list, false);
    page.OnSave({list}, [list] {
        SetBooleanOption(PasswordForcedShown, list->currentData().toInt() == kShown);
        SetBooleanOption(PasswordForcedState, list->currentData().toInt() != kOnRequest);
    });
}

/// It takes both options to demand the second entry, so either can forbid it.
void AddReentry(Page& page)
{
    const auto forced_off = [](BooleanOption option) {
        return IsForced(option) && !GetBooleanOption(option);
    };
    auto* box = Named(new QCheckBox(Text("TESSALY.REENTER"), &page), "reenter");
    box->setChecked(GetBooleanOption(ReenteringPolicySpecified) && GetBooleanOption(ForcedReenter));
    page.AddRow({}, box, IsForced(ForcedReenter) || forced_off(ReenteringPolicySpecified));
    page.OnSave({box}, [box] {
        SetBooleanOption(ReenteringPolicySpecified, true);
        SetBooleanOption(ForcedReenter, box->isChecked());
    });
}

void AddKeyFiles(Page& page)
{
    constexpr auto kDefaultFile = StringOption::DefaultKeyFile;
    QCheckBox* use_default = page.AddCheck("useDefaultKey", "TESSALY.USE_DEFAULT_KEY", EnableDefaultKey);
    QLineEdit* file = page.AddFile(
        "defaultKey", Text("TESSALY.DEFAULT_KEY"), GetStringOption(kDefaultFile), IsForced(kDefaultFile),
        {.title = Text("TESSALY.CHOOSE_KEY"), .filters = {{Text("COMMON.KEY_FILES"), "*.kf"}}});
    page.OnSave({file}, [file] { SetStringOption(kDefaultFile, FromQt(file->text())); });
    EnableWith(use_default, file->parentWidget());

    QCheckBox* scan = page.AddCheck("scanDrives", "TESSALY.SCAN_DRIVES", EnableDriveScan);
    EnableWith(scan, page.AddCheck("scanSubfolders", "TESSALY.SCAN_SUBFOLDERS", RecurseSubdirs));
    EnableWith(scan, page.AddCheck("scanAllFiles", "TESSALY.SCAN_ALL_FILES", IgnoreExtensions));
}

} // namespace

void AddKeyOptions(Page& page)
{
    page.AddHeading("TESSALY.GROUP_PASSWORDS");
    AddPasswordDisplay(page);
    AddReentry(page);

    page.AddHeading("TESSALY.GROUP_KEY_KINDS");
    page.AddCheck("keyFiles", "TESSALY.KEY_FILES", EnableBinaryKeys);
    page.AddCheck("yubikeys", "TESSALY.YUBIKEYS", EnableYubikeys);
    page.AddCheck("cellarinOnly", "TESSALY.CELLARIN_ONLY", FromCellarinOnly);

    page.AddHeading("TESSALY.GROUP_KEY_FILES");
    AddKeyFiles(page);
}

} // namespace velkarn::tessaly
