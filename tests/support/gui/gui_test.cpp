#include "support/gui/gui_test.h"

#include "suite/startup.h"
#include "ui/key_dialog.h"
#include "ui/qt_prompts.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <deque>

namespace test {
namespace {

constexpr int kPollMs = 2;

/// It outlives every test, and is never destroyed.
void EnsureApplication()
{
    if (qApp)
        return;
    static char name[] = "test";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    new QApplication(count, arguments);
    QApplication::setQuitOnLastWindowClosed(false);
}

std::string Describe(QWidget& dialog)
{
    const auto* box = qobject_cast<QMessageBox*>(&dialog);
    return (dialog.objectName() + " \"" + (box ? box->text() : dialog.windowTitle()) + '"').toStdString();
}

void Dismiss(QWidget& window)
{
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->done(QDialog::Rejected);
    else
        window.close();
}

} // namespace

class GuiTest::Answerer final : public QObject {
public:
    struct Expected {
        QString name;
        std::function<void(QWidget&)> answer;
    };

    Answerer() { startTimer(kPollMs); }

    std::deque<Expected> expected;

private:
    struct Open {
        QPointer<QWidget> dialog;
        QDeadlineTimer deadline{2 * kWaitLimitSeconds * 1000};
    };

    void timerEvent(QTimerEvent*) override
    {
        std::erase_if(open_, [](const Open& open) { return !open.dialog || !open.dialog->isVisible(); });
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;

        int running = 0;
        for (const Open& open : open_) {
            running += !velkarn::IsNotice(open.dialog);
            if (open.dialog != dialog)
                continue;
            if (open.deadline.hasExpired())
                ADD_FAILURE() << "The answer left this dialog open: " << Describe(*dialog);
            if (answering_ == 0 && HasFailure())
                Dismiss(*dialog);
            return;
        }

        if (!expected.empty() && expected.front().name == dialog->objectName()) {
            Answer(dialog);
        } else if (!velkarn::IsNotice(dialog) && thread()->loopLevel() > running) {
            // A dialog that the test has merely shown runs no loop of its own.
            ADD_FAILURE() << "Unexpected dialog: " << Describe(*dialog);
            Dismiss(*dialog);
        }
    }

    void Answer(QWidget* dialog)
    {
        open_.push_back({dialog});
        // Outside the timer's event, so that the timer goes on while the answer waits in a nested dialog.
        QTimer::singleShot(0, dialog, [this, dialog, answer = std::move(expected.front().answer)] {
            ++answering_;
            EXPECT_NO_THROW(answer(*dialog));
            --answering_;
        });
        expected.pop_front();
    }

    velkarn::QtPrompts prompts_;
    velkarn::ScopedPrompts installed_{prompts_};
    velkarn::QtKeyPrompts key_prompts_;
    velkarn::ScopedKeyPrompts installed_key_prompts_{key_prompts_};
    std::vector<Open> open_;
    int answering_ = 0;
};

GuiTest::GuiTest()
{
    EnsureApplication();
    answerer_ = std::make_unique<Answerer>();
    velkarn::StartProgram({.per_user = true});
}

GuiTest::~GuiTest()
{
    for (const auto& missing : answerer_->expected)
        ADD_FAILURE() << "This dialog never came: " << missing.name.toStdString();
}

void GuiTest::ExpectDialog(const QString& name, std::function<void(QWidget&)> answer)
{
    answerer_->expected.push_back({name, std::move(answer)});
}

void GuiTest::ExpectDialog(const QString& name, const QString& button_to_click)
{
    ExpectDialog(name, [=](QWidget& dialog) { Click(dialog, button_to_click); });
}

void GuiTest::ExpectMessage(const QString& text, const QString& button_to_click)
{
    ExpectDialog("messageBox", [=](QWidget& box) {
        EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(),
                    testing::HasSubstr(text.toStdString()));
        Click(box, button_to_click);
    });
}

void GuiTest::ExpectChooser(const QString& path)
{
    ExpectDialog("fileChooser", [=](QWidget& chooser) {
        Find<QLineEdit>(chooser, "fileNameEdit").setText(path);
        static_cast<QDialog&>(chooser).accept();
    });
}

bool GuiTest::WaitForDialogs()
{
    return WaitUntil([&] { return answerer_->expected.empty(); });
}

} // namespace test
