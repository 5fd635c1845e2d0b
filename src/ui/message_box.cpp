#include "ui/message_box.h"

#include "base/error.h"
#include "suite/prompts.h"
#include "ui/icons.h"
#include "ui/plain_words.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>

namespace velkarn {
namespace {

constexpr int kIconSize = 48;
/// Room in a title bar for the window's icon and buttons, in lines of text.
constexpr int kTitleBarButtons = 6;

const char* IconName(Severity severity)
{
    switch (severity) {
    case Severity::Information: return "dialog-information";
    case Severity::Question: return "dialog-question";
    case Severity::Warning: return "dialog-warning";
    case Severity::Error: break;
    }
    return "dialog-error";
}

class MessageBox final : public QMessageBox {
public:
    MessageBox(const QString& title, const QString& text, Severity severity) : QMessageBox(OwnerWindow())
    {
        setObjectName("messageBox");
        setWindowTitle(title.isEmpty() ? ProgramTitle() : title);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setText(InPlainWords(text));
        setIconPixmap(velkarn::Icon(IconName(severity)).pixmap(kIconSize));
        setAttribute(Qt::WA_QuitOnClose, false);
        MakeRoomForTitle();
    }

    QPushButton* Add(StandardButton kind, const char* name, const char* text_key)
    {
        QPushButton* added = addButton(kind);
        added->setObjectName(name);
        // Enter and Esc press OK and Cancel; these two have no key of their own.
        added->setText((kind == Yes || kind == No ? "&" : "") + Text(text_key));
        added->setIcon({});
        return added;
    }

private:
    /// A box for a short message would be narrower than its title, which the window manager then cuts.
    void MakeRoomForTitle()
    {
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid)
            return;
        const int width = title.horizontalAdvance(windowTitle()) + kTitleBarButtons * title.height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
};

void Tell(const QString& title, const QString& text, Severity severity, bool topmost)
{
    try {
        OnGuiThread([&] {
            // With the display gone, a box would let Qt end the program before its last words are said.
            if (WithoutEvents()) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(text));
                return;
            }
            MessageBox box(title, text, severity);
            box.Add(QMessageBox::Ok, "ok", "COMMON.OK");
            box.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
            if (topmost)
                PostToGui(&box, [&] { ForceForegroundWindow(&box); });
            box.exec();
        });
    } catch (const user_abort&) {
        // The application has gone.
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
}

} // namespace

void ShowLastingMessage(const QString& text, Severity severity, const QString& title)
{
    try {
        OnGuiThread([&] {
            if (WithoutEvents()) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(text));
                return;
            }
            // Not over a dialog, which may go first and take the box with it.
            QWidget* owner = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(window) && window->isVisible())
                    owner = window;
            auto* box = new MessageBox(title, text, severity);
            box->setParent(owner, box->windowFlags());
            box->setObjectName("lastingMessageBox");
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->Add(QMessageBox::Ok, "ok", "COMMON.OK");
            box->show();
        });
    } catch (const user_abort&) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
}

void ShowMessage(const QString& text, Severity severity, const QString& title)
{
    Tell(title, text, severity, false);
}

void ShowWarning(const QString& text, const QString& title)
{
    ShowMessage(text, Severity::Warning, title);
}

void ShowError(const QString& text, const QString& title)
{
    ShowMessage(text, Severity::Error, title);
}

Answer Ask(const QString& text, Choices choices, const QuestionStyle& style)
{
    return OnGuiThread([&] {
        if (WithoutEvents())
            ThrowNobodyToAsk();
        MessageBox box(style.title, text, style.severity);
        const bool yes_no = choices != Choices::OkCancel;
        QPushButton* agree = yes_no ? box.Add(QMessageBox::Yes, "yes", "COMMON.YES")
                                    : box.Add(QMessageBox::Ok, "ok", "COMMON.OK");
        QPushButton* no = yes_no ? box.Add(QMessageBox::No, "no", "COMMON.NO") : nullptr;
        QPushButton* escape =
            choices == Choices::YesNo ? no : box.Add(QMessageBox::Cancel, "cancel", "COMMON.CANCEL");
        box.setEscapeButton(escape);
        box.setDefaultButton(style.default_no ? escape : agree);
        if (style.yes_when_dismissed)
            MarkAsAcceptedWhenDismissed(&box);
        box.exec();

        const bool accepted_unclicked = !box.clickedButton() && box.result() == QDialog::Accepted;
        if (box.clickedButton() == agree || accepted_unclicked)
            return yes_no ? Answer::Yes : Answer::Ok;
        const bool declined = choices == Choices::YesNo || (no && box.clickedButton() == no);
        return declined ? Answer::No : Answer::Cancel;
    });
}

bool AskYesNo(const QString& text, const QuestionStyle& style)
{
    return Ask(text, Choices::YesNo, style) == Answer::Yes;
}

bool AskOkCancel(const QString& text, const QuestionStyle& style)
{
    return Ask(text, Choices::OkCancel, style) == Answer::Ok;
}

void ShowTopmostErrorBox(const QString& title, const QString& text)
{
    static std::mutex turn;
    std::unique_lock lock(turn, std::defer_lock);
    // The GUI thread cannot wait for a box that it is itself showing further up its stack.
    if (!IsGuiThread())
        lock.lock();
    Tell(title, text, Severity::Error, true);
}

} // namespace velkarn
