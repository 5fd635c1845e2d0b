#pragma once

#include "browser/core/editor/desktop_entries.h"
#include "browser/core/encrypted_object.h"
#include "suite/prompts.h"

#include <chrono>
#include <functional>

namespace velkarn::browser {

enum class ReencryptAnswer { Yes, No, Rename };

enum class EditorsState {
    Running,
    Finished,
    /// They have ended, but one of them at once and without changing its copy: it has most likely passed the
    /// file to a copy of itself that was already running, which may still save into it.
    HandedOff,
};

/// An editor that ends sooner than this and leaves its copy unchanged is taken to have handed the file off.
/// So is one that may have ended that soon but was not looked at for a while before it was found ended,
/// whatever its copy holds by then: the change may be the work of the program that took the file over.
inline constexpr std::chrono::seconds kHandOffTime{10};

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;

    virtual std::optional<DesktopEntry> ChooseProgram(const xstring& file_name) = 0;
    /// Returns when the user is done, or as soon as `state` says that the editors have finished. Once it says
    /// that they handed off, only the user ends the wait, and is told why.
    virtual void WaitForEditors(const std::function<EditorsState()>& state) = 0;
    virtual ReencryptAnswer AskToReencrypt(bool offer_rename) = 0;
    /// Where changes that were not stored are kept. Shown without waiting, and left until the user closes it,
    /// whatever ends the dialogs of a user who is away.
    virtual void ShowKeptCopies(const xstring& text, Severity severity);
};

enum class ViewMode {
    Chosen, ///< The others are only decrypted beside it.
    All,
    OpenWith, ///< The chosen one, in a program that the user picks.
};

/// A document command: decrypts files of one document into a temporary folder, has other programs open them,
/// stores what those have changed and shreds the folder. `chosen` defaults to the first.
void ViewFiles(EditorDialogs& dialogs, const Files& files, ViewMode mode,
               const CEncryptedFile* chosen = nullptr);

/// For a program that can no longer show anything or let a command end: stores what the editors of every
/// cycle still under way have changed, and shreds their copies. A copy that cannot be stored stays.
void FinishEditsUnattended();

} // namespace velkarn::browser
