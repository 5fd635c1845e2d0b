#pragma once

#include "browser/core/editor/desktop_entries.h"
#include "browser/core/encrypted_object.h"

#include <functional>

namespace velkarn::browser {

enum class ReencryptAnswer { Yes, No, Rename };

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;

    virtual std::optional<DesktopEntry> ChooseProgram(const xstring& file_name) = 0;
    /// Returns when the user is done, or as soon as `finished` says that the editors are.
    virtual void WaitForEditors(const std::function<bool()>& finished) = 0;
    virtual ReencryptAnswer AskToReencrypt(bool offer_rename) = 0;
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

} // namespace velkarn::browser
