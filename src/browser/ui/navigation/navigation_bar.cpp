#include "browser/ui/navigation/navigation_bar.h"

#include "browser/ui/navigation/known_list.h"
#include "browser/ui/navigation/open_list.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolBox>
#include <QVBoxLayout>

namespace velkarn::browser {
namespace {

constexpr int kTabPadding = 16;

/// Draws a tool box's tabs as plain bands.
class BandStyle final : public QProxyStyle {
public:
    explicit BandStyle(QObject* parent) : QProxyStyle(QApplication::style()->name()) { setParent(parent); }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolBoxTabShape) {
            const bool lit = option->state & (State_Selected | State_MouseOver);
            painter->fillRect(option->rect, option->palette.color(QPalette::Window).darker(lit ? 110 : 100));
            painter->setPen(option->palette.color(QPalette::Midlight));
            painter->drawLine(option->rect.topLeft(), option->rect.topRight());
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }
};

} // namespace

CNavigationBar::CNavigationBar(std::function<void(NavigationTab)> on_chosen)
    : tabs_(Named(new QToolBox, "navigationTabs")), folders_(new QWidget), open_list_(new COpenList),
      known_list_(new CKnownList)
{
    setObjectName("navigationBar");
    setFeatures(NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget);

    (new QVBoxLayout(folders_))->setContentsMargins({});
    tabs_->layout()->setSpacing(0);
    tabs_->addItem(folders_, Icon("folder"), Text("BROWSER.LEFT_BAR_FOLDERS"));
    tabs_->addItem(open_list_, Icon("decrypt"), Text("BROWSER.LEFT_BAR_OPEN_CONTAINERS"));
    tabs_->addItem(known_list_, Icon("container"), Text("BROWSER.LEFT_BAR_KNOWN_CONTAINERS"));
    auto* bands = new BandStyle(this);
    for (auto* tab_button : tabs_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        tab_button->setStyle(bands);
        tab_button->setMinimumHeight(fontMetrics().height() + kTabPadding);
    }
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
