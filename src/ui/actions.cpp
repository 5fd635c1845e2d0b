#include "ui/actions.h"

#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace velkarn {
namespace {

/// Takes the keys of Copy from an item view below an action that has any of them.
class CopyKeysToActions final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* view = qobject_cast<QAbstractItemView*>(receiver);
        if (!view || event->type() != QEvent::KeyPress)
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return false;
        const QList<QKeySequence> copy_keys = QKeySequence::keyBindings(QKeySequence::Copy);
        const auto copies = [&](const QAction* action) {
            return std::ranges::any_of(action->shortcuts(),
                                       [&](const QKeySequence& keys) { return copy_keys.contains(keys); });
        };
        for (const QWidget* widget = view; widget; widget = widget->parentWidget()) {
            if (std::ranges::any_of(widget->actions(), copies))
                return true;
        }
        return false;
    }
};

void LeaveCopyKeysToActions()
{
    static QPointer<CopyKeysToActions> filter;
    if (!filter && qApp) {
        filter = new CopyKeysToActions(qApp);
        qApp->installEventFilter(filter);
    }
}

QAction* NewAction(QWidget* owner, const ActionSpec& spec)
{
    auto* action = Named(new QAction(Text(spec.text_key), owner), spec.name);
    if (spec.icon)
        action->setIcon(Icon(spec.icon));
    if (spec.status_key)
        action->setStatusTip(Text(spec.status_key));
    if (spec.tool_tip_key)
        action->setToolTip(Text(spec.tool_tip_key));
    action->setShortcut(spec.shortcut);
    owner->addAction(action);
    return action;
}

} // namespace

QAction* AddAction(QWidget* owner, const ActionSpec& spec, std::function<void()> command)
{
    QAction* action = NewAction(owner, spec);
    LeaveCopyKeysToActions();
    QObject::connect(action, &QAction::triggered, owner, Guard(std::move(command)));
    return action;
}

void AddItems(QWidget* menu_or_bar, std::initializer_list<QAction*> items)
{
    auto* bar = qobject_cast<QToolBar*>(menu_or_bar);
    for (QAction* item : items) {
        if (item == kSeparator) {
            item = new QAction(menu_or_bar);
            item->setSeparator(true);
        }
        menu_or_bar->addAction(item);
        if (bar && item->menu())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item)))
                button->setPopupMode(QToolButton::InstantPopup);
    }
}

QMenu* NewMenu(QWidget* owner, const char* title_key, std::initializer_list<QAction*> items, const char* icon)
{
    auto* menu = Named(new QMenu(Text(title_key), owner), title_key);
    if (icon)
        menu->setIcon(Icon(icon));
    AddItems(menu, items);
    return menu;
}

QMenu* AddMenu(QMenuBar* bar, const char* title_key, std::initializer_list<QAction*> items)
{
    QMenu* menu = NewMenu(bar, title_key, items);
    bar->addMenu(menu);
    return menu;
}

QToolBar* AddToolBar(QMainWindow* window, const char* name, std::initializer_list<QAction*> items)
{
    QToolBar* bar = Named(window->addToolBar(Text("UI.TOOL_BAR")), name);
    bar->setMovable(false);
    AddItems(bar, items);
    return bar;
}

QToolButton* NewToolButton(const char* name, const char* icon, const QString& text,
                           std::function<void()> command)
{
    auto* button = Named(new QToolButton, name);
    button->setIcon(Icon(icon));
    button->setText(text);
    button->setToolTip(text);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, Guard(std::move(command)));
    return button;
}

} // namespace velkarn
