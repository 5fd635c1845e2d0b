#pragma once

#include <QWidget>

#include <functional>
#include <iosfwd>
#include <vector>

void PrintTo(const QString& text, std::ostream* stream);

/// Finds widgets and actions by objectName and gives them a user's input. What is missing or disabled throws,
/// which fails the test.
namespace test {

inline constexpr int kWaitLimitSeconds = 60;

[[noreturn]] void ThrowNotFound(const QString& name);

template <class Object = QWidget>
Object& Find(const QObject& parent, const QString& name)
{
    for (QObject* child : parent.findChildren<QObject*>(name))
        if (auto* found = dynamic_cast<Object*>(child))
            return *found;
    ThrowNotFound(name);
}

/// A visible top-level window; null when there is none.
QWidget* FindWindow(const QString& name);

/// Shows the window and waits until it is active, so that shortcuts and focus work.
void ShowWindow(QWidget& window);

void Click(const QWidget& parent, const QString& button);
/// Opens and closes the action's menus first, since they may enable it.
void Trigger(const QWidget& parent, const QString& action);
/// Replaces the text of a line edit.
void Type(const QWidget& parent, const QString& edit, const QString& text);
/// Picks an entry of a combo box.
void Choose(const QWidget& parent, const QString& list, const QString& entry);
/// Goes to the widget that has the focus within `widget`.
void PressKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
/// Of a label, an edit, a button, a combo box or a progress bar.
QString TextOf(const QWidget& parent, const QString& name);

/// Runs the event loop until the condition holds. The limit is only there to end a test that has failed.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition);

/// The texts of the visible labels that cannot show all of it: word-wrapped ones too low for it, others too
/// narrow. An ElidedLabel shortens its text on purpose.
std::vector<QString> CutOffLabels(const QWidget& window);

/// Saves NAME.png in $VELKARN_SCREENSHOTS, when that is set.
void SaveScreenshot(QWidget& window, const QString& name);

} // namespace test
