#include "ui/windows.h"

#include "ui/runner.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>

namespace velkarn {
namespace {

constexpr char kNotice[] = "notice";
constexpr char kAcceptedWhenDismissed[] = "acceptedWhenDismissed";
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

void MarkAsAcceptedWhenDismissed(QWidget* dialog)
{
    dialog->setProperty(kAcceptedWhenDismissed, true);
}

void DismissTopWindow(bool notices_too)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    const QPointer dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || IsBusy(dialog))
        return;
    const bool notice = IsNotice(dialog);
    if (notice && !notices_too)
        return;
    if (dialog->property(kAcceptedWhenDismissed).toBool()) {
        dialog->accept();
        return;
    }
    dialog->reject();
    if (dialog && !notice && dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

} // namespace velkarn
