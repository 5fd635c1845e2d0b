#include "passwords/database_sheet.h"

#include "passwords/database/editing.h"
#include "passwords/database_commands.h"
#include "passwords/item_commands.h"
#include "passwords/key_list.h"
#include "suite/installation.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/settings_adapter.h"
#include "ui/text.h"
#include "ui/window_state.h"
#include "ui/windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QWindow>

namespace velkarn::passwords {
namespace {

constexpr int kScreenMargin = 60;
constexpr int kVisibleRows = 20;
constexpr const char16_t* kSection = u"General";

Workspace Profile()
{
    return {u"Cellarin", u"Cellarin"};
}

} // namespace

CDatabaseSheet::CDatabaseSheet(DatabaseFile& database, bool quiet) : database_(database), sticky_(!quiet)
{
    setObjectName("databaseSheet");
    setWindowTitle(ProgramTitle());
    setContextMenuPolicy(Qt::NoContextMenu);
    CreateFileMenu();
    CreateEditMenu();
    CreateHelpMenu();
    CreatePages();
    FillLists();
    RestorePosition();
    if (quiet)
        return;

    tray_ = new QSystemTrayIcon(Icon("velkarn-cellarin"), this);
    tray_->setToolTip(ProgramTitle());
    // Showing the window removes the icon, which must not happen while the icon still handles the click. A
    // middle click leaves the window where it is.
    connect(
        tray_, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick ||
                reason == QSystemTrayIcon::Context)
                ShowWindow();
        },
        Qt::QueuedConnection);
    show();
}

CDatabaseSheet::~CDatabaseSheet()
{
    Profile().WriteInt(kSection, u"Window X", x());
    Profile().WriteInt(kSection, u"Window Y", y());
    // The pages report their changes while they are being destroyed.
    for (const QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void CDatabaseSheet::CreateFileMenu()
{
    backup_ =
        AddAction(this, {"backup", "MENU.FILE_BACKUP", "backup"}, [this] { BackupDatabase(database_); });
    restore_ = AddAction(this, {"restore", "MENU.FILE_RESTORE", "restore"},
                         [this] { RestoreDatabase(database_, [this] { FillLists(); }); });
    export_ = AddAction(this, {"export", "MENU.FILE_EXPORT", "document-export"},
                        [this] { ExportDatabase(database_); });
    for (QAction* action : {backup_, restore_, export_})
        action->setText(action->text() + "...");
    discard_ = AddAction(this, {"discard", "MENU.FILE_DISCARD", "document-revert"}, [this] {
        if (!ConfirmDiscard())
            return;
        database_.Discard();
        QApplication::exit();
    });
    QAction* exit = AddAction(this, {"exit", "MENU.FILE_EXIT", "application-exit"}, [this] {
        if (SaveForExit(database_))
            QApplication::exit();
    });
    exit->setShortcuts({Qt::ALT | Qt::Key_X, Qt::CTRL | Qt::Key_Q});
    QMenu* menu =
        AddMenu(menuBar(), "MENU.FILE", {backup_, restore_, kSeparator, export_, kSeparator, discard_, exit});
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
}

void CDatabaseSheet::CreateEditMenu()
{
    const auto on_selected = [this](void (*command)(DatabaseFile&, KEY_ELEMENT)) {
        return [this, command] {
            const KEY_ELEMENT id = Selected().value();
            command(database_, id);
            FillLists(id);
        };
    };
    add_ = AddAction(this, {"addNew", "COMMON.ADD_DOTS", "list-add", Qt::Key_Insert}, [this] {
        if (const auto added = AddNewItem(database_, Page().folder()))
            FillLists(added);
    });
    edit_ = AddAction(this, {"edit", "COMMON.EDIT_DOTS", "document-edit"}, on_selected(EditItem));
    delete_ = AddAction(this, {"delete", "MENU.EDIT_DELETE", "edit-delete", Qt::Key_Delete},
                        on_selected(AskAndDeleteItem));
    copy_ = AddAction(this, {"copy", "MENU.EDIT_COPY", "edit-copy"}, [this] {
        QApplication::clipboard()->setMimeData(
            CreateDataSource(*database_.snapshot(), SelectedForHandOver().value()));
    });
    copy_->setShortcuts({Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert});
    AddMenu(menuBar(), "MENU.EDIT", {add_, edit_, delete_, kSeparator, copy_});
    AddToolBar(this, "toolBar", {add_, edit_, delete_, kSeparator, copy_})->setMovable(false);
}

void CDatabaseSheet::CreateHelpMenu()
{
    QAction* contents =
        AddAction(this, {"helpContents", "MENU.HELP_CONTENTS", "help-contents", QKeySequence::HelpContents},
                  [] { OpenWebLink(kHelpLink); });
    AddHelpLinksAndAbout(AddMenu(menuBar(), "MENU.HELP", {contents, kSeparator}),
                         IsFerrowinInstalled() && !IsVelkarnInstalled() ? "Ferrowin" : "Velkarn");
}

void CDatabaseSheet::CreatePages()
{
    pages_ = Named(new QTabWidget, "pages");
    pages_->setDocumentMode(true);
    pages_->setUsesScrollButtons(false);
    for (const FolderType folder : kKeyFolders) {
        auto* list = new CKeyList(folder, folder != FOLDER_GROUPS);
        list->SetDragSource([this] {
            const auto id = SelectedForHandOver();
            return id ? CreateDataSource(*database_.snapshot(), *id) : nullptr;
        });
        connect(list, &CKeyList::itemDoubleClicked, this, Guard([this] {
                    if (const auto id = SelectedForHandOver())
                        key_server::SendItemToPasswordControls(GetItemReference(*database_.snapshot(), *id));
                }));
        connect(list, &CKeyList::itemSelectionChanged, this, [this] { UpdateCommands(); });
        pages_->addTab(list, Icon(LookOf(folder).icon), Text(LookOf(folder).title_key));
    }
    connect(pages_, &QTabWidget::currentChanged, this, [this] { UpdateCommands(); });
    setCentralWidget(pages_);
}

void CDatabaseSheet::RestorePosition()
{
    resize(sizeHint().width(), kVisibleRows * fontMetrics().height());
    const QRect desktop = screen()->availableVirtualGeometry();
    const QPoint stored(Profile().GetInt(kSection, u"Window X", -1),
                        Profile().GetInt(kSection, u"Window Y", -1));
    if (stored.x() != -1 && desktop.contains(stored) && desktop.contains(QRect(stored, size())))
        PlaceWindow(*this, stored);
    else
        PlaceWindow(*this, screen()->availableGeometry().topRight() +
                               QPoint(-width() - kScreenMargin, kScreenMargin));
}

CKeyList& CDatabaseSheet::Page() const
{
    return *static_cast<CKeyList*>(pages_->currentWidget());
}

std::optional<KEY_ELEMENT> CDatabaseSheet::Selected() const
{
    const std::vector<KEY_ELEMENT> selection = Page().Selection();
    // The rows lag behind the database for a moment when it has been replaced.
    const bool one =
        selection.size() == 1 && selection[0].index < database_.snapshot()->count(selection[0].folder);
    return one ? std::optional(selection[0]) : std::nullopt;
}

std::optional<KEY_ELEMENT> CDatabaseSheet::SelectedForHandOver() const
{
    const std::optional<KEY_ELEMENT> id = Selected();
    return id && MayHandOver(*database_.snapshot(), *id) ? id : std::nullopt;
}

void CDatabaseSheet::FillLists(std::optional<KEY_ELEMENT> select)
{
    const auto keys = database_.snapshot();
    for (int page = 0; page < pages_->count(); ++page) {
        auto* list = static_cast<CKeyList*>(pages_->widget(page));
        list->FillList(*keys, ListItems(*keys, list->folder()),
                       select ? std::vector{*select} : std::vector<KEY_ELEMENT>());
    }
    UpdateCommands();
}

void CDatabaseSheet::UpdateCommands()
{
    const bool own = !database_.location().shared;
    const bool may_change = !database_.limited_rights();
    backup_->setEnabled(own);
    export_->setEnabled(own);
    restore_->setEnabled(own && may_change);
    discard_->setEnabled(database_.modified());
    add_->setEnabled(may_change);
    edit_->setEnabled(may_change && Selected());
    delete_->setEnabled(may_change && Selected());
    copy_->setEnabled(SelectedForHandOver().has_value());
}

void CDatabaseSheet::Activate(key_server::CellarinActivation activation)
{
    if (activation.sticky)
        sticky_ = activation.show;
    // Keys are dragged from here into another program's key prompt, which must not cover the sheet; above
    // every window at other times, the sheet would hide that program's other dialogs.
    if (!activation.sticky)
        KeepOnTop(activation.show);
    if (activation.show)
        ShowWindow();
    else if (!sticky_)
        HideWindow();
}

void CDatabaseSheet::KeepOnTop(bool on_top)
{
    // Through the native window, so that a shown sheet is neither hidden nor placed anew.
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on_top);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
}

void CDatabaseSheet::ShowWindow()
{
    ForceForegroundWindow(this);
    if (tray_)
        tray_->hide();
}

void CDatabaseSheet::HideWindow()
{
    hide();
    if (tray_)
        tray_->show();
}

void CDatabaseSheet::closeEvent(QCloseEvent* event)
{
    // Refusing would call off a logout.
    event->accept();
    Activate({.sticky = true, .show = false});
}

} // namespace velkarn::passwords
