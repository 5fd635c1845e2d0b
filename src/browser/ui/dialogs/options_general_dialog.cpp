#include "browser/ui/dialogs/options_general_dialog.h"

#include "browser/core/settings.h"
#include "suite/folders.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

namespace velkarn::browser {
namespace {

constexpr const char16_t* kInactivityInterval = u"Inactivity Interval";
constexpr Switch kRememberedDirs[] = {setting::kRememberOpenDir, setting::kRememberSelectedDir,
                                      setting::kRememberDecryptDir};

QCheckBox* AddCheckBox(QBoxLayout* group, const char* name, const char* text_key, bool checked)
{
    auto* box = Named(new QCheckBox(Text(text_key)), name);
    box->setChecked(checked);
    group->addWidget(box);
    return box;
}

class COptionsGeneralDialog final : public Dialog {
public:
    explicit COptionsGeneralDialog(const GeneralOptionsEffects& effects)
        : Dialog("generalOptionsDialog", Text("BROWSER.OPTIONS_GENERAL_TITLE")), effects_(effects),
          layout_(new QVBoxLayout(this))
    {
        AddHistoryGroup();
        AddEditorGroup();
        AddPasswordGroup();
        layout_->addWidget(DialogButtons(this));
        layout_->setSizeConstraint(QLayout::SetFixedSize);
    }

    void accept() override
    {
        if (!IsPortableInstallation())
            setting::kRememberExploredPath.Set(paths_->isChecked());
        for (const Switch& remembered : kRememberedDirs)
            remembered.Set(paths_->isChecked());
        setting::kRememberRecent.Set(recent_->isChecked());
        setting::kAddToSystemRecentList.Set(system_recent_->isChecked());
        setting::kDetectEditorExit.Set(!dont_detect_exit_->isChecked());
        setting::kShowReencryptWarning.Set(!no_warning_->isChecked());
        setting::kCachePasswords.Set(cache_passwords_->isChecked());
        BrowserSettings().WriteInt(kGeneralSection, kInactivityInterval, inactivity_->currentIndex());

        effects_.set_inactivity_interval(inactivity_->currentIndex());
        if (!cache_passwords_->isChecked())
            effects_.forget_passwords();
        Dialog::accept();
    }

private:
    QBoxLayout* AddGroup(const char* title_key)
    {
        auto* group = new QGroupBox(Text(title_key));
        layout_->addWidget(group);
        return new QVBoxLayout(group);
    }

    void AddHistoryGroup()
    {
        const bool installed = !IsPortableInstallation();
        QBoxLayout* group = AddGroup("BROWSER.OPTIONS_GENERAL_GROUP_HISTORY");
        paths_ = AddCheckBox(group, "rememberPaths", "BROWSER.OPTIONS_GENERAL_PATHS",
                             installed && setting::kRememberExploredPath.Get() &&
                                 std::ranges::all_of(kRememberedDirs, &Switch::Get));
        paths_->setEnabled(installed);
        recent_ = AddCheckBox(group, "rememberRecent", "BROWSER.OPTIONS_GENERAL_RECENT",
                              setting::kRememberRecent.Get());
        system_recent_ = AddCheckBox(group, "systemRecent", "BROWSER.OPTIONS_GENERAL_RECENT_WINDOWS",
                                     installed && setting::kAddToSystemRecentList.Get());
        system_recent_->setEnabled(installed);

        auto* clear = Named(new QPushButton(Text("COMMON.CLEAN")), "clearHistory");
        clear->setAutoDefault(false);
        connect(clear, &QPushButton::clicked, this, Guard([this] { OnClearHistory(); }));
        group->addWidget(clear, 0, Qt::AlignRight);
    }

    void AddEditorGroup()
    {
        QBoxLayout* group = AddGroup("BROWSER.OPTIONS_GENERAL_GROUP_EDITING");
        dont_detect_exit_ = AddCheckBox(group, "dontDetectExit", "BROWSER.OPTIONS_GENERAL_DONT_DETECT_EXIT",
                                        !setting::kDetectEditorExit.Get());
        no_warning_ = AddCheckBox(group, "noReencryptWarning", "BROWSER.OPTIONS_GENERAL_REENCRYPT_WARNING",
                                  !setting::kShowReencryptWarning.Get());
    }

    void AddPasswordGroup()
    {
        QBoxLayout* group = AddGroup("BROWSER.OPTIONS_GENERAL_GROUP_PASSWORDS");
        cache_passwords_ = AddCheckBox(group, "cachePasswords", "BROWSER.OPTIONS_GENERAL_CACHE_PASSWORDS",
                                       setting::kCachePasswords.Get());
        inactivity_ = Named(new QComboBox, "inactivity");
        for (const int minutes : kInactivityMinutes)
            inactivity_->addItem(minutes == 0 ? Text("BROWSER.OPTIONS_GENERAL_INACTIVITY_NEVER")
                                              : QString::number(minutes) + ' ' +
                                                    Text("BROWSER.OPTIONS_GENERAL_INACTIVITY_MINUTES"));
        inactivity_->setCurrentIndex(std::clamp(
            BrowserSettings().GetInt(kGeneralSection, kInactivityInterval, 0), 0, inactivity_->count() - 1));
        QLabel* prompt = PlainLabel(Text("BROWSER.OPTIONS_GENERAL_INACTIVITY_PROMPT"));
        prompt->setBuddy(inactivity_);
        auto* row = new QHBoxLayout;
        group->addLayout(row);
        row->addWidget(prompt, 1);
        row->addWidget(inactivity_);
    }

    void OnClearHistory()
    {
        if (!AskYesNo(Text("BROWSER.OPTIONS_GENERAL_CONFIRM_CLEAR"), {.title = windowTitle()}))
            return;
        setting::kLastExploredPath.Set({});
        setting::kLastDecryptDir.Set({});
        BrowserSettings().WriteString(kGeneralSection, setting::kLastOpenFileDir, {});
        BrowserSettings().WriteString(kGeneralSection, u"Last folder to list", {});
        BrowserSettings().DeleteValue(kGeneralSection, u"Recent Containers");
        effects_.forget_recent();
    }

    const GeneralOptionsEffects& effects_;
    QVBoxLayout* layout_;
    QCheckBox* paths_;
    QCheckBox* recent_;
    QCheckBox* system_recent_;
    QCheckBox* dont_detect_exit_;
    QCheckBox* no_warning_;
    QCheckBox* cache_passwords_;
    QComboBox* inactivity_;
};

} // namespace

void ShowGeneralOptions(const GeneralOptionsEffects& effects)
{
    COptionsGeneralDialog(effects).exec();
}

} // namespace velkarn::browser
