#include "browser/ui/navigation/navigation_bar.h"

#include "browser/ui/navigation/known_list.h"
#include "browser/ui/navigation/open_list.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QToolBox>
#include <QVBoxLayout>

namespace velkarn::browser {

CNavigationBar::CNavigationBar(std::function<void(NavigationTab)> on_chosen)
    : tabs_(Named(new QToolBox, "navigationTabs")), folders_(new QWidget), open_list_(new COpenList),
      known_list_(new CKnownList)
{
    setObjectName("navigationBar");
    setFeatures(NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget);

    (new QVBoxLayout(folders_))->setContentsMargins({});
    tabs_->layout()->setSpacing(2);
    tabs_->addItem(folders_, Icon("folder"), Text("BROWSER.LEFT_BAR_FOLDERS"));
    tabs_->addItem(open_list_, Icon("decrypt"), Text("BROWSER.LEFT_BAR_OPEN_CONTAINERS"));
    tabs_->addItem(known_list_, Icon("container"), Text("BROWSER.LEFT_BAR_KNOWN_CONTAINERS"));
    setWidget(tabs_);
    connect(tabs_, &QToolBox::currentChanged, this,
            Guard([this, on_chosen = std::move(on_chosen)] { on_chosen(tab()); }));
}

CNavigationBar::~CNavigationBar()
{
    tabs_->disconnect(this);
}

NavigationTab CNavigationBar::tab() const
{
    return NavigationTab(tabs_->currentIndex());
}

void CNavigationBar::SetTab(NavigationTab tab)
{
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(int(tab));
}

void CNavigationBar::SetFolderTree(QWidget* tree)
{
    folders_->layout()->addWidget(tree);
}

} // namespace velkarn::browser
