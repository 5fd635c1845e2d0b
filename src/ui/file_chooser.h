#pragma once

#include "base/xstring.h"

#include <QString>

#include <optional>
#include <vector>

/// File dialogs over OwnerWindow(), named "fileChooser". Nothing means cancelled. Any thread may call these.
namespace velkarn {

struct FileFilter {
    QString name;     ///< Text("COMMON.KEY_FILES")
    QString patterns; ///< "*.kf", or several with blanks between
};

struct FileChoice {
    QString title;
    /// "All files" always follows them.
    std::vector<FileFilter> filters;
    /// A folder, or a file to propose; when empty, the folder of the last choice.
    xstring start;
    /// Without its dot. Added to a name that has no extension and does not exist.
    QString default_extension;
    /// The same with the first extension of the chosen filter.
    bool extension_from_filter = false;
};

/// A file that exists.
std::optional<xstring> ChooseFileToOpen(const FileChoice& choice);
/// Asks before it returns a file that exists.
std::optional<xstring> ChooseFileToSave(const FileChoice& choice);
/// A file that may or may not exist; nothing is asked. With `read_only`, the dialog has a check box for it.
/// `filter` receives the position of the filter that was chosen.
std::optional<xstring> ChooseAnyFile(const FileChoice& choice, bool* read_only = nullptr,
                                     int* filter = nullptr);
/// Without a trailing "/", except for the root.
std::optional<xstring> ChooseFolder(const QString& title, const xstring& start = {});

} // namespace velkarn
