#include "yubikeylist/main_frame.h"

#include "ui/actions.h"
#include "ui/guard.h"
#include "ui/help.h"

#include <QMenu>
#include <QToolBar>

namespace velkarn::tokmere {
namespace {

constexpr QSize kToolIconSize(24, 24);

} // namespace

QAction* CMainFrame::AddCommand(const ActionSpec& spec, std::function<void()> run,
                                std::function<bool()> enabled)
{
    QAction* action = AddAction(this, spec, [this, run = std::move(run)] {
        RunGuarded(run);
        UpdateFrame();
    });
    if (enabled)
        enabling_rules_.emplace_back(action, std::move(enabled));
    return action;
}

void CMainFrame::AddCommands()
{
    const auto is_open = [this] { return document_.is_open(); };
    const auto can_add = [this] { return document_.is_open() && !document_.read_only(); };

    QAction* create = AddCommand(
        {"new", "MENU.FILE_NEW", "document-new", QKeySequence::New, nullptr, "KM.YUBILIST_TOOLTIP_CREATE"},
        [this] { OnFileNew(); });
    QAction* open = AddCommand(
        {"open", "MENU.FILE_OPEN", "document-open", QKeySequence::Open, nullptr, "KM.YUBILIST_TOOLTIP_OPEN"},
        [this] { OnFileOpen(); });
    QAction* close_list = AddCommand(
        {"close", "MENU.FILE_CLOSE", "document-close", QKeySequence::Close}, [this] { CloseDocument(); },
        is_open);
    QAction* export_dump = AddCommand(
        {"export", "MENU.FILE_EXPORT", "document-export"}, [this] { OnFileExport(); },
        [this] { return view_->topLevelItemCount() > 0; });
    export_dump->setText(export_dump->text() + "...");
    QAction* quit = AddAction(this, {"exit", "MENU.FILE_EXIT", "application-exit", Qt::CTRL | Qt::Key_Q},
                              [this] { close(); });

    QAction* add_usb = AddCommand(
        {"addUsb", "KM.MENU_EDIT_ADD_INSERTED", "key-yubikey", {}, nullptr, "KM.YUBILIST_TOOLTIP_ADD_USB"},
        [this] { view_->OnAddUsb(); }, can_add);
    QAction* add_dump = AddCommand(
        {"addDump", "KM.MENU_EDIT_ADD_DUMP", "document-import", {}, nullptr, "KM.YUBILIST_TOOLTIP_ADD_DUMP"},
        [this] { view_->OnAddDump(); }, can_add);
    QAction* add_log = AddCommand(
        {"addLog", "KM.MENU_EDIT_ADD_LOG", "text-x-generic", {}, nullptr, "KM.YUBILIST_TOOLTIP_ADD_LOG"},
        [this] { view_->OnAddLog(); }, can_add);
    QAction* remove = AddCommand(
        {"delete", "MENU.EDIT_DELETE", "edit-delete", QKeySequence::Delete, nullptr,
         "KM.YUBILIST_TOOLTIP_DELETE"},
        [this] { view_->OnDelete(); }, [this] { return !view_->selectedItems().isEmpty(); });
    QAction* edit = AddCommand(
        {"edit", "KM.MENU_EDIT_RECORD", "document-edit", Qt::Key_F2, nullptr, "KM.YUBILIST_TOOLTIP_EDIT"},
        [this] { view_->OnEdit(); }, [this] { return view_->selectedItems().size() == 1; });

    QAction* help = AddAction(this, {"help", "MENU.HELP_ONLINE", "help-contents", QKeySequence::HelpContents},
                              [] { OpenWebLink("tokmere.url"); });

    QMenu* file_menu =
        AddMenu(menuBar(), "MENU.FILE", {create, open, close_list, kSeparator, export_dump, kSeparator});
    recent_.AddToMenu(file_menu, [this](const xstring& path) { OpenDocumentFile(path); });
    AddItems(file_menu, {kSeparator, quit});
    QMenu* edit_menu =
        AddMenu(menuBar(), "MENU.EDIT", {add_usb, add_dump, add_log, kSeparator, remove, kSeparator, edit});
    AddHelpLinksAndAbout(AddMenu(menuBar(), "MENU.HELP", {help, kSeparator}));
    AddToolBar(this, "toolBar",
               {create, open, kSeparator, add_usb, add_dump, add_log, kSeparator, remove, kSeparator, edit})
        ->setIconSize(kToolIconSize);

    view_->addActions(edit_menu->actions());
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(view_, &QTreeWidget::itemDoubleClicked, edit, &QAction::trigger);
}

} // namespace velkarn::tokmere
