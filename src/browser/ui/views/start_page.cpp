#include "browser/ui/views/start_page.h"

#include "browser/ui/app/browser_app.h"
#include "browser/ui/frame/main_frame.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QToolButton>

namespace velkarn::browser {
namespace {

constexpr QSize kIconSize{48, 48};
constexpr QSize kButtonSize{160, 92};
constexpr int kFormWidth = 660;
constexpr int kSpacing = 18;

} // namespace

CEmptyView::CEmptyView() : choices_(new QGridLayout)
{
    setObjectName("startPage");
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    Bind(Command::Scan, [] {
        if (const auto folder = ChooseFolder(Text("BROWSER.EMPTY_FORM_SCAN_TITLE")))
            BrowserApp().ScanFolders({*folder});
    });

    auto* form = new QWidget;
    form->setMaximumWidth(kFormWidth);
    form->setLayout(choices_);
    choices_->setSpacing(kSpacing);
    choices_->setColumnStretch(1, 1);
    choices_->addWidget(BoldFont(PlainLabel(Text("BROWSER.TITLE")), 2), 0, 0, 1, 2);
    AddChoice("createButton", "container", "BROWSER.EMPTY_FORM_CREATE_BUTTON",
              "BROWSER.EMPTY_FORM_CREATE_TEXT", Command::FileNew);
    AddChoice("openButton", "document-open", "BROWSER.EMPTY_FORM_OPEN_BUTTON", "BROWSER.EMPTY_FORM_OPEN_TEXT",
              Command::FileOpen);
    AddChoice("scanButton", "scan", "BROWSER.EMPTY_FORM_SCAN_BUTTON", "BROWSER.EMPTY_FORM_SCAN_TEXT",
              Command::Scan);

    auto* around = new QGridLayout(this);
    around->addWidget(form, 1, 1);
    around->setRowStretch(0, 2);
    around->setRowStretch(2, 3);
    for (const int side : {0, 2})
        around->setColumnStretch(side, 1);
    around->setColumnStretch(1, kFormWidth);
}

void CEmptyView::AddChoice(const char* name, const char* icon, const char* button_key, const char* text_key,
                           Command command)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Midlight);
    choices_->addWidget(line, choices_->rowCount(), 0, 1, 2);

    auto* button = Named(new QToolButton, name);
    button->setText(Text(button_key));
    button->setIcon(Icon(icon));
    button->setIconSize(kIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(kButtonSize.expandedTo(button->sizeHint()));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, [command] { MainFrame().commands().Execute(command); });

    const int row = choices_->rowCount();
    choices_->addWidget(button, row, 0);
    choices_->addWidget(WrappedLabel(Text(text_key)), row, 1);
}

} // namespace velkarn::browser
