#pragma once

#include "support/gui/widgets.h"

#include <gmock/gmock.h>

#include <memory>

namespace test {

/// An offscreen application with the Qt prompts installed. Say which modal dialogs are to come, then do what
/// brings them up; one that comes unannounced, or never comes, fails the test.
class GuiTest : public testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    /// The next modal dialog has this objectName, and `answer` must close it. Dialogs that the answer brings
    /// up are announced after it. A "progressWindow" may come unannounced.
    void ExpectDialog(const QString& name, std::function<void(QWidget& dialog)> answer);
    void ExpectDialog(const QString& name, const QString& button_to_click);
    /// A message box whose text contains `text`.
    void ExpectMessage(const QString& text, const QString& button_to_click = "ok");
    /// A file or folder chooser, answered with `path`.
    void ExpectChooser(const QString& path);
    /// For dialogs that come later by themselves.
    [[nodiscard]] bool WaitForDialogs();

private:
    class Answerer;
    std::unique_ptr<Answerer> answerer_;
};

} // namespace test
