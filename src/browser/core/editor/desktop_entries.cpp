#include "browser/core/editor/desktop_entries.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/process.h"
#include "platform/xdg.h"
#include "ui/file_types.h"
#include "ui/text.h"

#include <QLocale>
#include <QMap>
#include <QMimeDatabase>

#include <algorithm>
#include <utility>

namespace velkarn::browser {
namespace {

using Group = QMap<QString, QString>;

/// Empty when the file cannot be read.
QMap<QString, Group> ReadGroups(const xstring& path)
{
    QMap<QString, Group> groups;
    QString text;
    try {
        if (GetFileKind(path, Links::Follow) == FileKind::File)
            text = ToQt(xstring::from_native(AsChars(FileLoad(path))));
    } catch (const generic_error&) {
        return groups;
    }
    QString group;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('['))
            group = line.mid(1, line.size() - 2);
        else if (!line.startsWith('#') && line.contains('='))
            groups[group][line.section('=', 0, 0).trimmed()] = line.section('=', 1).trimmed();
    }
    return groups;
}

QStringList ListOf(const QString& value)
{
    return value.split(';', Qt::SkipEmptyParts);
}

std::vector<xstring> ApplicationFolders()
{
    std::vector<xstring> folders{xstring::from_native(platform::DataHome() + "/applications")};
    for (const std::string& folder : platform::DataDirs())
        folders.push_back(xstring::from_native(folder + "/applications"));
    return folders;
}

/// The most important first.
std::vector<xstring> AssociationFiles()
{
    std::vector<xstring> folders{xstring::from_native(platform::ConfigHome())};
    for (const std::string& folder : platform::ConfigDirs())
        folders.push_back(xstring::from_native(folder));
    for (const xstring& folder : ApplicationFolders())
        folders.push_back(folder);

    xstring desktops = xstring::from_native(platform::Environment("XDG_CURRENT_DESKTOP"));
    std::vector<xstring> files;
    for (const xstring& folder : folders) {
        for (const xstring& desktop : desktops.make_lower().split(u":"))
            files.push_back(JoinPath(folder, desktop + u"-mimeapps.list"));
        files.push_back(JoinPath(folder, u"mimeapps.list"));
        files.push_back(JoinPath(folder, u"defaults.list"));
    }
    return files;
}

std::optional<DesktopEntry> ReadEntry(const xstring& path)
{
    const Group keys = ReadGroups(path).value("Desktop Entry");
    const QString locale = QLocale::system().name();
    const DesktopEntry entry{
        .name = keys.value("Name[" + locale + ']',
                           keys.value("Name[" + locale.section('_', 0, 0) + ']', keys.value("Name"))),
        .icon = keys.value("Icon"),
        .command = SplitExecLine(keys.value("Exec").replace("\\\\", "\\")),
        .mime_types = ListOf(keys.value("MimeType")),
        .listed = keys.value("NoDisplay") != "true",
    };
    const auto installed = [](const QString& program) {
        return !!platform::FindProgram(FromQt(program).native());
    };
    if (keys.value("Type") != "Application" || keys.value("Hidden") == "true" ||
        keys.value("Terminal") == "true" || entry.command.isEmpty() ||
        !installed(keys.value("TryExec", entry.command.front())))
        return std::nullopt;
    return entry;
}

} // namespace

QStringList SplitExecLine(const QString& line)
{
    QStringList words;
    bool in_word = false;
    bool quoted = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (!quoted && line[at].isSpace()) {
            in_word = false;
            continue;
        }
        if (!std::exchange(in_word, true))
            words.append(QString());
        if (line[at] == '"')
            quoted = !quoted;
        else
            words.back() += line[at] == '\\' && at + 1 < line.size() ? line[++at] : line[at];
    }
    return quoted ? QStringList() : words;
}

std::vector<xstring> CommandLineFor(const DesktopEntry& entry, const xstring& path)
{
    std::vector<xstring> words;
    bool has_path = false;
    for (const QString& word : entry.command) {
        xstring expanded;
        for (qsizetype at = 0; at < word.size(); ++at) {
            if (word[at] != '%' || at + 1 == word.size()) {
                expanded += word[at].unicode();
            } else if (const QChar code = word[++at]; code == '%') {
                expanded += u'%';
            } else if (code == 'c') {
                expanded += FromQt(entry.name);
            } else if (QStringLiteral("fFuU").contains(code) && !word.contains(' ')) {
                // A word with blanks may be a script, into which a stored name must never be pasted.
                expanded += path;
                has_path = true;
            }
        }
        if (!expanded.empty() || word.isEmpty())
            words.push_back(expanded);
    }
    if (!has_path)
        words.push_back(path);
    return words;
}

DesktopPrograms::DesktopPrograms()
{
    for (const xstring& folder : ApplicationFolders())
        ReadFolder(folder, {});
}

void DesktopPrograms::ReadFolder(const xstring& folder, const QString& id_prefix)
{
    std::vector<DirEntry> found;
    try {
        found = ListDir(folder);
    } catch (const generic_error&) {
        return;
    }
    for (const DirEntry& file : found) {
        const QString id = id_prefix + ToQt(file.name);
        if (file.kind == FileKind::Folder)
            ReadFolder(JoinPath(folder, file.name), id + '-');
        else if (id.endsWith(".desktop") && !entries_.contains(id))
            entries_[id] = ReadEntry(JoinPath(folder, file.name));
    }
}

QStringList DesktopPrograms::IdsFor(const QString& mime_type) const
{
    QStringList defaults;
    QStringList others;
    QStringList removed;
    for (const xstring& file : AssociationFiles()) {
        const QMap<QString, Group> groups = ReadGroups(file);
        defaults += ListOf(groups["Default Applications"][mime_type]);
        others += ListOf(groups["Added Associations"][mime_type]);
        removed += ListOf(groups["Removed Associations"][mime_type]);
    }
    for (const auto& [id, entry] : entries_) {
        if (entry && entry->mime_types.contains(mime_type) && !removed.contains(id))
            others += id;
    }
    return defaults + others;
}

std::vector<const DesktopEntry*> DesktopPrograms::For(const xstring& file_name) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(FileTypeOf(ToQt(file_name)).mime);
    QStringList types = QStringList{type.name()} + type.aliases() + type.allAncestors();
    types.removeAll("application/octet-stream");

    std::vector<const DesktopEntry*> programs;
    for (const QString& name : types) {
        for (const QString& id : IdsFor(name)) {
            const auto found = entries_.find(id);
            if (found != entries_.end() && found->second &&
                std::ranges::count(programs, &*found->second) == 0)
                programs.push_back(&*found->second);
        }
    }
    return programs;
}

std::vector<const DesktopEntry*> DesktopPrograms::Listed() const
{
    std::vector<const DesktopEntry*> programs;
    for (const auto& [id, entry] : entries_) {
        if (entry && entry->listed)
            programs.push_back(&*entry);
    }
    std::ranges::sort(programs,
                      [](auto* left, auto* right) { return CompareNames(left->name, right->name) < 0; });
    return programs;
}

} // namespace velkarn::browser
