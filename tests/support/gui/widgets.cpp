#include "support/gui/widgets.h"

#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/qtest_widgets.h>
#include <QtTest/qtestkeyboard.h>

#include <ostream>
#include <stdexcept>

void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace test {
namespace {

template <class Object>
Object& Enabled(Object& object)
{
    if (!object.isEnabled())
        throw std::logic_error("Disabled: " + object.objectName().toStdString());
    return object;
}

} // namespace

void ThrowNotFound(const QString& name)
{
    throw std::logic_error("Not found: " + name.toStdString());
}

QWidget* FindWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return window;
    return nullptr;
}

void ShowWindow(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (!WaitUntil([&] { return window.isActiveWindow(); }))
        throw std::logic_error("The window did not become active.");
}

void Click(const QWidget& parent, const QString& button)
{
    Enabled(Find<QAbstractButton>(parent, button)).click();
}

void Trigger(const QWidget& parent, const QString& action)
{
    QAction& found = Find<QAction>(parent, action);
    for (QObject* holder : found.associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            menu->aboutToShow();
            menu->aboutToHide();
        }
    }
    Enabled(found).trigger();
}

void Type(const QWidget& parent, const QString& edit, const QString& text)
{
    QLineEdit& found = Enabled(Find<QLineEdit>(parent, edit));
    found.setFocus();
    found.selectAll();
    found.insert(text);
}

void Choose(const QWidget& parent, const QString& list, const QString& entry)
{
    QComboBox& found = Enabled(Find<QComboBox>(parent, list));
    const int index = found.findText(entry);
    if (index < 0)
        ThrowNotFound(entry);
    found.setCurrentIndex(index);
    found.activated(index);
}

void PressKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget.focusWidget() ? widget.focusWidget() : &widget, key, modifiers);
}

QString TextOf(const QWidget& parent, const QString& name)
{
    const QWidget& found = Find(parent, name);
    for (const char* property : {"text", "currentText", "plainText"})
        if (const QVariant text = found.property(property); text.isValid())
            return text.toString();
    ThrowNotFound("the text of " + name);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kWaitLimitSeconds * 1000);
}

std::vector<QString> CutOffLabels(const QWidget& window)
{
    std::vector<QString> texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        // A label that shortens its text itself says so by its class.
        const bool shortens = dynamic_cast<const velkarn::ElidedLabel*>(label) != nullptr;
        const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                           : !shortens && label->width() < label->sizeHint().width();
        if (cut)
            texts.push_back(label->text());
    }
    return texts;
}

void SaveScreenshot(QWidget& window, const QString& name)
{
    if (const QString folder = qEnvironmentVariable("VELKARN_SCREENSHOTS"); !folder.isEmpty())
        window.grab().save(folder + '/' + name + ".png");
}

} // namespace test
