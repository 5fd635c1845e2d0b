#pragma once

#include <QDockWidget>

#include <functional>

class QToolBox;

namespace velkarn::browser {

class CKnownList;
class COpenList;

enum class NavigationTab { Folders, OpenContainers, KnownContainers };

class CNavigationBar final : public QDockWidget {
public:
    /// `on_chosen` hears of the user's choices, not of SetTab.
    explicit CNavigationBar(std::function<void(NavigationTab)> on_chosen);
    ~CNavigationBar() override;

    NavigationTab tab() const;
    void SetTab(NavigationTab tab);
    void SetFolderTree(QWidget* tree);
    COpenList& open_list() const { return *open_list_; }
    CKnownList& known_list() const { return *known_list_; }

private:
    QToolBox* tabs_;
    QWidget* folders_;
    COpenList* open_list_;
    CKnownList* known_list_;
};

} // namespace velkarn::browser
