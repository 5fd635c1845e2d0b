#include "frontends/tray/tray_menus.h"

#include "base/error.h"
#include "base/settings_store.h"
#include "base/system.h"
#include "dataset/lib/runs.h"
#include "dataset/lib/script.h"
#include "frontends/backup/backup_runner.h"
#include "suite/folders.h"
#include "suite/installation.h"
#include "ui/actions.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace velkarn::frontends {
namespace {

using dslib::DatasetFile;

constexpr std::size_t kMostEntries = 1000;

void ShowOwnHelp()
{
    ShowHelp(u"Perchel.htm");
}

/// The values of the option.
enum class DoubleClickAction { Browser = 1, Dastrel, Settings, Help, Wizard };

void Start(const xstring& program, const std::vector<xstring>& arguments = {})
{
    RunProgram(GetProgramDir() + program, arguments);
}

StatisticsStyle CountingStyle()
{
    return {.error_title = Text("DASTREL.TITLE")};
}

void OnRunBackup(const xstring& name)
{
    RunBackupScript(dslib::DatasetPath(DatasetFile::BackupScript, name), CountingStyle());
}

void OnEncryptFileset(const xstring& name)
{
    const dslib::Selection selection =
        dslib::ReadFilesetScript(dslib::DatasetPath(DatasetFile::FilesetScript, name));
    if (const auto files = ShowStatisticsDialog(selection, CountingStyle()))
        RunLong([&] { dslib::RunEncryptFileset(name, *files, {.show_progress = true}); });
}

void OnDecryptFileset(const xstring& name)
{
    RunLong([&] { dslib::RunDecryptFileset(name, {.show_progress = true}); });
}

} // namespace

TrayMenus::TrayMenus() : jobs_(new QMenu(this)), full_(new QMenu(this))
{
    new_backup_ = AddAction(this, {"newBackup", "COMMON.NEW_BACKUP", "document-new"},
                            [] { Start(u"VrWizard", {u"NewBackup"}); });
    new_fileset_ = AddAction(this, {"newFileset", "COMMON.NEW_FILESET", "document-new"},
                             [] { Start(u"VrWizard", {u"NewFileset"}); });
    nothing_to_decrypt_ = AddAction(this, {"nothingToDecrypt", "COMMON.DECRYPT", "decrypt"}, [] {});
    nothing_to_decrypt_->setEnabled(false);
    BuildMainMenu();
    for (QMenu* menu : {jobs_, full_}) {
        connect(menu, &QMenu::aboutToShow, this, Guard([this, menu] { BuildDatasetMenus(*menu); }));
        // An open menu holds the mouse and the keyboard of the whole desktop, so it must always close.
        KeepUsableWhileBusy(menu);
    }
    jobs_->installEventFilter(this);
}

void TrayMenus::OnClick(QPoint position)
{
    click_position_ = position;
    double_click_end_.setRemainingTime(QApplication::doubleClickInterval());
    jobs_->popup(position);
}

/// The second half of a double click goes to the menu that the first half has opened, not to the icon.
bool TrayMenus::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* click = static_cast<QMouseEvent*>(event);
    const int distance = (click->globalPosition().toPoint() - click_position_).manhattanLength();
    if (click->button() != Qt::LeftButton || double_click_end_.hasExpired() ||
        distance >= QApplication::startDragDistance())
        return false;
    double_click_end_ = {};
    RunDoubleClickAction();
    return true;
}

void TrayMenus::BuildMainMenu()
{
    const auto settings = [this] {
        RunCommand([] {
            RunLong(OpenCryptoSettings);
            ReloadAllSettings();
        });
    };
    AddItems(full_,
             {kSeparator,
              AddAction(this, {"browser", "VR.BROWSER", "velkarn-browser"}, [] { Start(u"VelkarnBrowser"); }),
              AddAction(this, {"dastrel", "VR.DASTREL", "velkarn-dastrel"}, [] { Start(u"Dastrel"); }),
              kSeparator, AddAction(this, {"settings", "MENU.TOOLS_SETTINGS", "configure"}, settings),
              kSeparator,
              AddAction(this, {"helpContents", "MENU.HELP_CONTENTS_0", "help-contents"}, ShowOwnHelp)});
    AddHelpLinks(full_);
    AddAboutItem(full_);
    AddItems(full_, {kSeparator, AddAction(this, {"exit", "MENU.FILE_EXIT", "application-exit"},
                                           [this] { WhenIdle(this, [] { QApplication::exit(); }); })});
}

void TrayMenus::BuildDatasetMenus(QMenu& menu)
{
    const QList<QMenu*> submenus = menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    // One of their entries is running, and some trays open the menu without asking us.
    if (busy_) {
        for (QMenu* submenu : submenus)
            submenu->setEnabled(false);
        return;
    }
    qDeleteAll(submenus);
    menu.removeAction(nothing_to_decrypt_);
    QAction* const rest = menu.actions().value(0);
    menu.insertMenu(
        rest, JobMenu(menu, "COMMON.BACKUP", "backup", DatasetFile::BackupScript, OnRunBackup, new_backup_));
    menu.insertMenu(rest, JobMenu(menu, "COMMON.ENCRYPT", "encrypt", DatasetFile::FilesetScript,
                                  OnEncryptFileset, new_fileset_));
    QMenu* decrypt =
        JobMenu(menu, "COMMON.DECRYPT", "decrypt", DatasetFile::EncryptedFileset, OnDecryptFileset, nullptr);
    if (decrypt->isEmpty()) {
        // Nothing to decrypt is a plain entry that cannot be chosen, not an empty menu.
        delete decrypt;
        menu.insertAction(rest, nothing_to_decrypt_);
    } else {
        menu.insertMenu(rest, decrypt);
    }
}

QMenu* TrayMenus::JobMenu(QMenu& parent, const char* title_key, const char* icon, DatasetFile kind, Job job,
                          QAction* add_new)
{
    std::vector<xstring> names = dslib::ListDatasets(kind);
    names.resize(std::min(names.size(), kMostEntries));

    QMenu* menu = NewMenu(&parent, title_key, {}, icon);
    if (add_new)
        menu->addAction(add_new);
    if (add_new && !names.empty())
        menu->addSeparator();
    for (const xstring& name : names) {
        QAction* entry = menu->addAction(EscapeMnemonics(ToQt(name)));
        connect(entry, &QAction::triggered, this, [this, job, name] { RunCommand([&] { job(name); }); });
    }
    menu->setEnabled(!menu->isEmpty());
    return menu;
}

void TrayMenus::RunCommand(const std::function<void()>& command)
{
    if (busy_)
        return;
    const QScopedValueRollback running(busy_, true);
    try {
        command();
    } catch (const std::exception& error) {
        ShowTopmostErrorBox(kTrayTitle, ToQt(dori::ErrorText(error)));
    }
}

void TrayMenus::RunDoubleClickAction()
{
    jobs_->close();
    RunCommand([] {
        switch (static_cast<DoubleClickAction>(GetIntegerOption(IntegerOption::TrayIconDoubleClickAction))) {
        case DoubleClickAction::Browser: return Start(u"VelkarnBrowser");
        case DoubleClickAction::Dastrel: return Start(u"Dastrel");
        case DoubleClickAction::Settings: return Start(u"Tessaly");
        case DoubleClickAction::Help: return ShowOwnHelp();
        case DoubleClickAction::Wizard: return Start(u"VrWizard");
        }
    });
}

} // namespace velkarn::frontends
