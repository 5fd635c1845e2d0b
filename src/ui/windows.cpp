#include "ui/windows.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

namespace velkarn {
namespace {

constexpr char kNotice[] = "notice";
constexpr char kProgramTitle[] = "programTitle";

} // namespace

QString ProgramTitle()
{
    const QString title = qApp ? qApp->property(kProgramTitle).toString() : QString();
    return title.isEmpty() ? "Velkarn" : title;
}

void SetProgramTitle(const QString& title)
{
    // Not the application's display name, which Qt appends to every caption.
    qApp->setProperty(kProgramTitle, title);
}

QWidget* OwnerWindow()
{
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window && IsNotice(window))
            window = window->parentWidget();
        if (window && window->isVisible())
            return window;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool framed = qobject_cast<QMainWindow*>(window) || qobject_cast<QDialog*>(window);
        if (framed && window->isVisible() && !window->parentWidget() && !IsNotice(window))
            return window;
    }
    return nullptr;
}

void MarkAsNotice(QWidget* window)
{
    window->setProperty(kNotice, true);
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

bool IsNotice(const QWidget* window)
{
    return window->property(kNotice).toBool();
}

bool IsAskingOver(const QWidget* owner)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != owner && !IsNotice(modal);
}

void ForceForegroundWindow(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velkarn
