#pragma once

#include "suite/option_ids.h"
#include "ui/dialogs.h"

#include <QStringList>

class QCheckBox;

namespace dori {
class xstring;
}

namespace velkarn {

/// The tip of the day, "tipDialog". It stores the check box and its place in the tips when it goes.
class CTipDlg final : public Dialog {
public:
    /// The file lies in the Localization folder and holds a tip on each line. A failure to read it is shown.
    CTipDlg(const dori::xstring& tips_file, BooleanOption show_option, IntegerOption next_tip_option);
    ~CTipDlg() override;

private:
    void ShowNextTip();

    BooleanOption show_option_;
    IntegerOption next_tip_option_;
    int next_index_;
    QStringList tips_;
    QLabel* tip_;
    QCheckBox* show_at_startup_;
};

/// The suite's tips, for the Help menu.
void ShowTipOfTheDay();
/// The same, unless the user has switched them off.
void ShowTipAtStartup();

} // namespace velkarn
