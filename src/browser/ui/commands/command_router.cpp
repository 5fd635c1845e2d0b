#include "browser/ui/commands/command_router.h"

#include "browser/ui/commands/command_table.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusTipEvent>

namespace velkarn::browser {
namespace {

bool IsEnabled(const CommandHandler* handler)
{
    return handler && (!handler->enabled || handler->enabled());
}

} // namespace

CommandRouter::CommandRouter(QWidget* window, std::function<const CommandHandler*(Command)> find,
                             std::function<void()> after_command)
    : window_(window), find_(std::move(find)), after_command_(std::move(after_command))
{
    for (const auto& [command, spec, mark] : CommandTable()) {
        QAction* action = AddAction(window, spec, [this, command = command] { Execute(command); });
        action->setCheckable(mark != CommandMark::None);
        // A group only gives the round mark; which entry has it is for the handlers to say.
        if (mark == CommandMark::Radio)
            (new QActionGroup(window))
                ->addAction(action)
                ->actionGroup()
                ->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        actions_[command] = action;
    }
    QAction* parent_folder = ActionOf(Command::ParentFolder);
    parent_folder->setShortcuts({parent_folder->shortcut(), Qt::Key_Backspace});

    const auto add_submenu = [this](Command entry, QMenu* menu, const char* tip_key) {
        actions_[entry] = menu->menuAction();
        menu->menuAction()->setToolTip(Text(tip_key));
        menu->menuAction()->setStatusTip(Text(tip_key));
    };
    add_submenu(Command::ArrangeByMenu,
                NewMenu("MENU.VIEW_ARRANGE_BY", ArrangeByItems(), "view-sort-ascending"),
                "MENU.TIP_VIEW_ARRANGE_BY");
    add_submenu(Command::ViewAsMenu, NewMenu("MENU.VIEW_VIEW_AS", ViewAsItems(), "view-list-icons"),
                "MENU.TIP_VIEW_VIEW_AS");
}

void CommandRouter::AddTo(QWidget* menu_or_bar, const MenuItems& items) const
{
    for (const Command item : items)
        AddItems(menu_or_bar, {item == Command::Separator ? kSeparator : ActionOf(item)});
}

QMenu* CommandRouter::NewMenu(const char* title_key, const MenuItems& items, const char* icon)
{
    QMenu* menu = velkarn::NewMenu(window_, title_key, {}, icon);
    AddTo(menu, items);
    QObject::connect(menu, &QMenu::aboutToShow, window_, Guard([this] { Update(); }));
    // An empty prompt is what the window shows while nothing is highlighted; the last menu to close takes
    // the prompt away once it has gone.
    QObject::connect(menu, &QMenu::aboutToShow, window_, [this] {
        if (open_menus_++ == 0) {
            QStatusTipEvent nothing_highlighted({});
            QCoreApplication::sendEvent(window_, &nothing_highlighted);
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, window_, [this] {
        if (--open_menus_ == 0)
            QCoreApplication::postEvent(window_, new QStatusTipEvent({}));
    });
    return menu;
}

void CommandRouter::ShowContextMenu(const QPoint& screen_point, const MenuItems& items)
{
    QMenu* menu = Named(NewMenu("MENU.VIEW", items), "contextMenu");
    // The menu is still on the stack while its command runs, and that may turn the event loop.
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [menu] { WhenIdle(menu, [menu] { menu->deleteLater(); }); });
    menu->popup(screen_point);
}

void CommandRouter::Execute(Command command)
{
    if (IsBusy())
        return;
    const CommandHandler* handler = find_(command);
    // A copy, because a command may destroy the target that bound it.
    Run(IsEnabled(handler) ? std::function(handler->run) : [] {});
}

void CommandRouter::Run(const std::function<void()>& command)
{
    ++running_;
    RunGuarded(command);
    --running_;
    after_command_();
}

void CommandRouter::Update()
{
    for (const auto& [command, action] : actions_) {
        if (action->menu())
            continue;
        const CommandHandler* handler = find_(command);
        action->setEnabled(IsEnabled(handler));
        action->setChecked(handler && handler->checked && handler->checked());
    }
    ActionOf(Command::ViewAsMenu)->setEnabled(find_(Command::Details));
    ActionOf(Command::ArrangeByMenu)->setEnabled(find_(Command::SortByName));
}

} // namespace velkarn::browser
