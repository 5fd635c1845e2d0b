#pragma once

#include "dataset/lib/locations.h"

#include <QDeadlineTimer>
#include <QWidget>

#include <functional>

class QMenu;

namespace velkarn::frontends {

inline constexpr const char* kTrayTitle = "Velkarn Tray Utility";

/// What the tray icon offers. The widget itself is never shown; it only owns the commands.
class TrayMenus : public QWidget {
public:
    TrayMenus();

    /// The scripts and filesets. Both menus read the folders anew each time that they open.
    QMenu& jobs() { return *jobs_; }
    /// The same, followed by the programs, the help and Quit.
    QMenu& full() { return *full_; }
    /// Opens the jobs. A second click on the spot makes it a double click.
    void OnClick(QPoint position);
    void RunDoubleClickAction();

    /// A job or the settings panel runs; the icon takes no clicks meanwhile.
    bool busy() const { return busy_; }

private:
    using Job = void (*)(const xstring& name);

    bool eventFilter(QObject* menu, QEvent* event) override;
    void BuildMainMenu();
    /// Replaces the three job menus at the top of `menu`.
    void BuildDatasetMenus(QMenu& menu);
    QMenu* JobMenu(QMenu& parent, const char* title_key, const char* icon, dslib::DatasetFile kind, Job job,
                   QAction* add_new);
    void RunCommand(const std::function<void()>& command);

    QMenu* jobs_;
    QMenu* full_;
    QAction* new_backup_;
    QAction* new_fileset_;
    QAction* nothing_to_decrypt_;
    QPoint click_position_;
    QDeadlineTimer double_click_end_;
    bool busy_ = false;
};

} // namespace velkarn::frontends
