#pragma once

#include "base/xstring.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

/// The programs that the desktop has for opening files.
namespace velkarn::browser {

struct DesktopEntry {
    QString name;
    QString icon;
    /// The program and its arguments, with the field codes still in them.
    QStringList command;
    QStringList mime_types;
    bool listed = true; ///< Meant to appear in menus.
};

/// The words of an Exec line; none when a quote is left open.
QStringList SplitExecLine(const QString& line);
/// The entry's command with the path in the place of its field code, or else at the end.
std::vector<xstring> CommandLineFor(const DesktopEntry& entry, const xstring& path);

class DesktopPrograms {
public:
    /// Reads the installed entries whose programs exist and need no terminal.
    DesktopPrograms();

    /// For a file of this name, the default first.
    std::vector<const DesktopEntry*> For(const xstring& file_name) const;
    /// Those that appear in menus, by name.
    std::vector<const DesktopEntry*> Listed() const;

private:
    void ReadFolder(const xstring& folder, const QString& id_prefix);
    QStringList IdsFor(const QString& mime_type) const;

    /// By desktop file id. An empty one hides an entry of the same id further down the search path.
    std::map<QString, std::optional<DesktopEntry>> entries_;
};

} // namespace velkarn::browser
