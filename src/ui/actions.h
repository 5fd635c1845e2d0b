#pragma once

#include <QAction>
#include <QKeySequence>

#include <functional>
#include <initializer_list>

class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

/// Actions, menus and tool bars from catalogue keys:
///
///     open_ = AddAction(this, {"open", "MENU.FILE_OPEN", "document-open"}, [this] { Open(); });
///     AddMenu(menuBar(), "MENU.FILE", {open_, kSeparator, exit_});
namespace velkarn {

struct ActionSpec {
    const char* name;
    const char* text_key;
    const char* icon = nullptr;
    QKeySequence shortcut = {};
    const char* status_key = nullptr; ///< The status bar's text.
    const char* tool_tip_key = nullptr;
};

/// The action belongs to `owner`, and its shortcut works in the owner's window. The command is guarded. Where
/// it has keys of Copy, the lists below the owner leave all of those keys alone, also while it is disabled;
/// an item view would otherwise copy its current item's name by itself.
QAction* AddAction(QWidget* owner, const ActionSpec& spec, std::function<void()> command);

inline constexpr QAction* kSeparator = nullptr;

/// Appends to a menu or a tool bar. A submenu is its `menuAction()`; on a tool bar that drops down at a
/// click.
void AddItems(QWidget* menu_or_bar, std::initializer_list<QAction*> items);

/// A submenu or a context menu, named after its key.
QMenu* NewMenu(QWidget* owner, const char* title_key, std::initializer_list<QAction*> items = {},
               const char* icon = nullptr);
QMenu* AddMenu(QMenuBar* bar, const char* title_key, std::initializer_list<QAction*> items = {});
QToolBar* AddToolBar(QMainWindow* window, const char* name, std::initializer_list<QAction*> items);

/// A picture button for a dialog; the text is its tool tip.
QToolButton* NewToolButton(const char* name, const char* icon, const QString& text,
                           std::function<void()> command);

} // namespace velkarn
