#pragma once

#include "base/error.h"
#include "base/xstring.h"

#include <array>
#include <memory>
#include <optional>

/// How library code talks to the user without knowing whether there is a window or a terminal.
namespace velkarn {

enum class Severity { Information, Question, Warning, Error };
enum class Choices { OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class ErrorAnswer { Abort, Ignore, IgnoreAll };

enum class ReplaceButton {
    None,
    Replace,
    ReplaceAll,
    Rename,
    ReplaceOlder,
    ReplaceAllOlder,
    Versioned,
    Skip,
    SkipAll,
    Cancel,
};

/// The catalogue text of a button.
xstring ButtonText(ReplaceButton button);

struct ReplaceQuestion {
    xstring title;
    xstring line1;
    xstring info1;
    xstring line2; ///< When empty, `info2` is not shown either.
    xstring info2;
    std::array<ReplaceButton, 9> buttons{}; ///< Three rows of three; None leaves its place empty.
};

namespace zad {

/// Positions are tenths of a percent.
inline constexpr int kProgressEnd = 1000;

/// Shown for as long as the object lives. A form that has windows also keeps the position between uses, and
/// dims the window while it asks something.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetText(const xstring& text) = 0;
    /// Cheap enough to call for every block. Without a second bar, `second` is ignored.
    virtual void SetProgress(int first, int second) = 0;
    virtual bool cancelled() const = 0;
};

/// A notice for work that reports no progress, shown for as long as the object lives.
class WorkingBox {
public:
    virtual ~WorkingBox() = default;
    virtual void show(bool visible) = 0;
};

} // namespace zad

/// One form of the prompts. Any thread may call it, and the objects that it opens. Texts are plain text.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void ShowMessage(const xstring& title, const xstring& text, Severity severity) = 0;
    /// Dismissing the question answers Cancel, or No where there is no Cancel.
    virtual Answer AskQuestion(const xstring& title, const xstring& text, Choices choices,
                               Severity severity) = 0;
    /// A Yes or No question whose No drops the user's work. Where the program itself ends the question, as
    /// it does when it locks or ends with nobody there, the answer is Yes; a user who dismisses it still
    /// answers No.
    virtual Answer AskToKeepWork(const xstring& title, const xstring& text, Severity severity)
    {
        return AskQuestion(title, text, Choices::YesNo, severity);
    }
    /// One object failed in a long operation. Dismissing the box answers Abort.
    virtual ErrorAnswer AskAboutError(const xstring& object, const xstring& error) = 0;
    /// Dismissing the question answers Cancel. Callers go through ShowReplaceDialog.
    virtual ReplaceButton AskReplace(const ReplaceQuestion& question) = 0;
    /// Asks until CheckNewName accepts the answer, and returns the name that it gives; nothing when
    /// cancelled.
    virtual std::optional<xstring> AskNewName(const xstring& name) = 0;

    virtual std::unique_ptr<zad::ProgressWindow> OpenProgressWindow(const xstring& title,
                                                                    bool second_bar) = 0;
    virtual std::unique_ptr<zad::WorkingBox> OpenWorkingBox(const xstring& text) = 0;
};

/// The form in use. Until one is installed, messages go to standard error, progress is not shown, and every
/// question throws like ThrowNobodyToAsk.
Prompts& GetPrompts();

/// Installs a form for as long as the object lives.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts& prompts);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    Prompts* previous_;
};

/// For a prompt that has neither a display nor a terminal: throws nobody_to_ask (suite/velkarn_error.h).
[[noreturn]] void ThrowNobodyToAsk();

struct CheckedName {
    xstring name;    ///< Without the white space around it.
    xstring problem; ///< Why the name cannot be used, ready to show; empty when it can.
};

/// `suffix` is what the caller puts after the name, such as an extension: the whole must fit the file system.
CheckedName CheckNewName(const xstring& typed, const xstring& suffix = {});

ErrorAnswer ShowErrorBox(const xstring& object, const generic_error& error);
/// Throws app_error for a question without buttons or with an empty row above a used one.
ReplaceButton ShowReplaceDialog(const ReplaceQuestion& question);
std::optional<xstring> ShowRenameDialog(const xstring& name);

} // namespace velkarn
