#pragma once

#include "browser/ui/commands/command_router.h"
#include "browser/ui/frame/page.h"
#include "browser/ui/navigation/navigation_bar.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QStackedWidget;
class QTimer;

namespace velkarn::browser {

class CBrowserDoc;
class DocumentPage;

/// The main window: menus, tool bar, navigation bar, caption bar, status bar, and one page at a time.
class CMainFrame final : public QMainWindow, public CommandTarget {
public:
    CMainFrame();
    ~CMainFrame() override;

    CommandRouter& commands() { return *commands_; }
    CKnownList& known_list() const { return navigation_->known_list(); }
    COpenList& open_list() const { return navigation_->open_list(); }

    /// Takes both over: the tree goes into the folders tab, and the page shows while that tab does.
    void SetExplorer(QWidget* tree, Page* page);
    Page* explorer_page() const { return explorer_page_; }

    /// The page keeps the document alive until the command that closed it has returned.
    void AddDocument(const std::shared_ptr<CBrowserDoc>& document);
    void RemoveDocument(const CBrowserDoc& document);
    /// Null stands for the start page.
    void ActivateDocument(const CBrowserDoc* document);
    CBrowserDoc* ActiveDocument() const;
    Page& ActivePage() const;

    void SelectNavigationTab(NavigationTab tab);
    /// The folders or the known containers, whichever was shown last.
    void SelectStartTab();
    NavigationTab GetActiveNavigationTab() const { return navigation_->tab(); }

    /// Has the title, the menus, the caption bar and the status bar follow the active page, soon. Cheap: call
    /// it whenever a selection or a folder changes.
    void UpdateStatusBar();

private:
    const CommandHandler* Route(Command command) const;
    void ActivatePage(Page* page);
    void OnNavigationTabSelected(NavigationTab tab);
    void FollowPage();
    void ShowMenus(MenuSet set);
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    std::unique_ptr<CommandRouter> commands_;
    QTimer* follow_timer_;
    CBrowserStatusBar* status_bar_;
    CaptionBar* caption_bar_;
    CNavigationBar* navigation_;
    QStackedWidget* pages_;
    Page* start_page_;
    Page* explorer_page_ = nullptr;
    std::map<const CBrowserDoc*, DocumentPage*> document_pages_;
    std::map<MenuSet, std::vector<QMenu*>> menus_;
    std::optional<MenuSet> shown_menus_;
};

CMainFrame& MainFrame();

} // namespace velkarn::browser
