#include "ui/recent_files.h"

#include "base/file_system.h"
#include "base/path.h"
#include "suite/velkarn_error.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QMenu>

namespace velkarn {
namespace {

constexpr char16_t kSection[] = u"Recent File List";

xstring ValueName(int index)
{
    return Format(u"File%d", index + 1);
}

void ShowPaths(const std::vector<QAction*>& actions, const std::vector<xstring>& paths)
{
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        const bool used = i < paths.size();
        action->setVisible(used || i == 0);
        action->setEnabled(used);
        action->setData(used ? ToQt(paths[i]) : QString());
        action->setStatusTip(action->data().toString());
        action->setText(used ? '&' + QString::number(i + 1) + ' ' +
                                   EscapeMnemonics(ToQt(GetFileName(paths[i])))
                             : Text("UI.NO_RECENT_FILES"));
    }
}

} // namespace

RecentFiles::RecentFiles(Workspace workspace, int capacity)
    : workspace_(std::move(workspace)), capacity_(capacity)
{}

std::vector<xstring> RecentFiles::paths() const
{
    std::vector<xstring> list;
    for (int i = 0; i < capacity_; ++i)
        if (xstring path = workspace_.GetString(kSection, ValueName(i)); !path.empty())
            list.push_back(std::move(path));
    return list;
}

void RecentFiles::Add(const xstring& path) const
{
    std::vector<xstring> list = paths();
    std::erase(list, path);
    list.insert(list.begin(), path);
    Store(list);
}

void RecentFiles::Remove(const xstring& path) const
{
    std::vector<xstring> list = paths();
    if (std::erase(list, path) > 0)
        Store(list);
}

void RecentFiles::AddToMenu(QMenu* menu, std::function<void(const xstring&)> open) const
{
    std::vector<QAction*> actions;
    for (int i = 0; i < capacity_; ++i) {
        QAction* action = actions.emplace_back(menu->addAction(QString()));
        action->setObjectName("recent" + QString::number(i + 1));
        QObject::connect(action, &QAction::triggered, menu, Guard([recent = *this, action, open] {
                             const xstring path = FromQt(action->data().toString());
                             if (!FileExists(path)) {
                                 recent.Remove(path);
                                 throw velkarn_error("UI.ERR_RECENT_FILE_GONE", path);
                             }
                             open(path);
                         }));
    }
    const auto refresh = [recent = *this, actions] { ShowPaths(actions, recent.paths()); };
    QObject::connect(menu, &QMenu::aboutToShow, menu, refresh);
    refresh();
}

void RecentFiles::Store(const std::vector<xstring>& list) const
{
    for (int i = 0; i < capacity_; ++i) {
        if (i < std::ssize(list))
            workspace_.WriteString(kSection, ValueName(i), list[i]);
        else
            workspace_.DeleteValue(kSection, ValueName(i));
    }
}

} // namespace velkarn
