#include "browser/ui/frame/main_frame.h"

#include "browser/core/settings.h"
#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/menu_logo.h"
#include "browser/ui/frame/status_bar.h"
#include "browser/ui/navigation/known_list.h"
#include "browser/ui/navigation/open_list.h"
#include "browser/ui/views/document_page.h"
#include "browser/ui/views/start_page.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/window_state.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velkarn::browser {
namespace {

constexpr Switch kExplorerOnStartup{u"Settings\\Application", u"Open Explorer On Startup", true};
constexpr QSize kFirstSize{1120, 700};
constexpr qreal kMostOfTheScreen = 0.95;
constexpr QSize kToolIconSize{24, 24};
constexpr int kNavigationWidth = 250;
constexpr int kBusyRetryMs = 100;

CMainFrame* the_frame = nullptr;

} // namespace

CMainFrame& MainFrame()
{
    return *the_frame;
}

CMainFrame::CMainFrame()
    : follow_timer_(new QTimer(this)), status_bar_(new CBrowserStatusBar),
      caption_bar_(new CaptionBar([this](Command command) { commands_->Execute(command); })),
      navigation_(new CNavigationBar([this](NavigationTab tab) { OnNavigationTabSelected(tab); })),
      pages_(new QStackedWidget), start_page_(new CEmptyView)
{
    the_frame = this;
    setObjectName("mainFrame");
    KeepApplicationLook(BrowserSettings());
    // Qt's own menu would offer to hide the bars, with no way to get them back.
    setContextMenuPolicy(Qt::NoContextMenu);
    commands_ = std::make_unique<CommandRouter>(
        this, [this](Command command) { return Route(command); }, [this] { FollowPage(); });
    follow_timer_->setSingleShot(true);
    connect(follow_timer_, &QTimer::timeout, this, Guard([this] { FollowPage(); }));
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateStatusBar(); });

    QToolBar* tool_bar = AddToolBar(this, "toolBar", {});
    tool_bar->setIconSize(kToolIconSize);
    commands_->AddTo(tool_bar, ToolBarLayout());
    setStatusBar(status_bar_);
    addDockWidget(Qt::LeftDockWidgetArea, navigation_);
    resizeDocks({navigation_}, {kNavigationWidth}, Qt::Horizontal);

    pages_->setFrameShape(QFrame::StyledPanel);
    pages_->addWidget(start_page_);
    setCentralWidget(new QWidget);
    auto* column = new QVBoxLayout(centralWidget());
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(caption_bar_);
    column->addWidget(pages_, 1);
    // The window's frame comes on top of this, and must fit on the screen too.
    resize(kFirstSize.boundedTo(screen()->availableSize() * kMostOfTheScreen));

    Bind(Command::FileExit, [this] { PostToGui(this, [this] { close(); }); });
    Bind(
        Command::CaptionBar, [this] { caption_bar_->SetWanted(!caption_bar_->wanted()); }, {},
        [this] { return caption_bar_->wanted(); });
    UpdateStatusBar();
}

CMainFrame::~CMainFrame()
{
    // Pages and lists may still call the frame while they go.
    delete navigation_;
    delete centralWidget();
    the_frame = nullptr;
}

void CMainFrame::SetExplorer(QWidget* tree, Page* page)
{
    navigation_->SetFolderTree(tree);
    pages_->addWidget(page);
    explorer_page_ = page;
}

void CMainFrame::AddDocument(const std::shared_ptr<CBrowserDoc>& document)
{
    auto* page = new DocumentPage(document);
    document_pages_[document.get()] = page;
    pages_->addWidget(page);
    open_list().AddDocument(*document);
    ActivatePage(page);
}

void CMainFrame::RemoveDocument(const CBrowserDoc& document)
{
    DocumentPage* page = document_pages_.extract(&document).mapped();
    open_list().RemoveDocument(document);
    if (pages_->currentWidget() == page)
        pages_->setCurrentWidget(start_page_);
    pages_->removeWidget(page);
    WhenIdle(page, [page] { delete page; });

    known_list().UpdateAllOpenStates();
    if (document_pages_.empty() && GetActiveNavigationTab() == NavigationTab::OpenContainers)
        SelectStartTab();
    else
        OnNavigationTabSelected(GetActiveNavigationTab());
}

void CMainFrame::ActivateDocument(const CBrowserDoc* document)
{
    if (!document)
        return ActivatePage(start_page_);
    open_list().SelectDocument(*document);
    ActivatePage(document_pages_.at(document));
}

CBrowserDoc* CMainFrame::ActiveDocument() const
{
    const auto* page = dynamic_cast<const DocumentPage*>(&ActivePage());
    return page ? &page->document() : nullptr;
}

Page& CMainFrame::ActivePage() const
{
    return *static_cast<Page*>(pages_->currentWidget());
}

void CMainFrame::ActivatePage(Page* page)
{
    pages_->setCurrentWidget(page);
    // Whoever walks a navigation list with the arrow keys stays in it.
    if (!navigation_->isAncestorOf(focusWidget()))
        page->setFocus();
    FollowPage();
}

void CMainFrame::SelectStartTab()
{
    const bool explorer = explorer_page_ && kExplorerOnStartup.Get();
    SelectNavigationTab(explorer ? NavigationTab::Folders : NavigationTab::KnownContainers);
}

void CMainFrame::SelectNavigationTab(NavigationTab tab)
{
    navigation_->SetTab(tab);
    OnNavigationTabSelected(tab);
}

void CMainFrame::OnNavigationTabSelected(NavigationTab tab)
{
    switch (tab) {
    case NavigationTab::Folders:
        if (explorer_page_) {
            ActivatePage(explorer_page_);
            kExplorerOnStartup.Set(true);
        }
        break;
    case NavigationTab::OpenContainers: open_list().ActivateSelection(); break;
    case NavigationTab::KnownContainers:
        known_list().ActivateSelection();
        kExplorerOnStartup.Set(false);
        break;
    }
}

const CommandHandler* CMainFrame::Route(Command command) const
{
    const Page& page = ActivePage();
    const CommandTarget* const route[] = {page.ActiveView(), &page, this};
    for (const CommandTarget* target : route)
        if (const CommandHandler* handler = target ? target->FindHandler(command) : nullptr)
            return handler;
    return nullptr;
}

void CMainFrame::UpdateStatusBar()
{
    follow_timer_->start(0);
}

void CMainFrame::FollowPage()
{
    if (IsBusy())
        return follow_timer_->start(kBusyRetryMs);
    follow_timer_->stop();

    const Page& page = ActivePage();
    const QString title = page.Title();
    setWindowTitle(title.isEmpty() ? Text("BROWSER.TITLE") : title + " - " + Text("BROWSER.TITLE"));
    ShowMenus(page.menu_set());
    commands_->Update();
    caption_bar_->SetMode(page.caption_mode());
    caption_bar_->EnableButton(commands_->ActionOf(caption_bar_->command())->isEnabled());
    status_bar_->ShowDocumentState(nullptr);
    status_bar_->ClearMessage();
    page.ShowStatus(*status_bar_);
}

void CMainFrame::ShowMenus(MenuSet set)
{
    if (shown_menus_ == set)
        return;
    shown_menus_ = set;
    std::vector<QMenu*>& menus = menus_[set];
    if (menus.empty()) {
        for (const MenuLayout& layout : MenuBarLayout(set))
            menus.push_back(commands_->NewMenu(layout.title_key, layout.items));
        AddLogoStrip(menus.front());
    }
    menuBar()->clear();
    for (QMenu* menu : menus)
        menuBar()->addMenu(menu);
}

bool CMainFrame::event(QEvent* event)
{
    // A key may come before the timer, and must not find its action disabled for an older selection.
    if (event->type() == QEvent::ShortcutOverride && follow_timer_->isActive())
        FollowPage();
    if (event->type() == QEvent::StatusTip && commands_->IsMenuOpen() &&
        static_cast<QStatusTipEvent*>(event)->tip().isEmpty()) {
        statusBar()->showMessage(Text("MENU.IDLE_MESSAGE"));
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!commands_->IsRunning())
        commands_->Run([] { BrowserApp().CloseAll(CloseMode::Ask); });
    event->setAccepted(!commands_->IsRunning() && document_pages_.empty());
}

} // namespace velkarn::browser
