#include "ui/file_types.h"

#include "ui/icons.h"
#include "ui/text.h"

#include <QHash>
#include <QMimeDatabase>

#include <algorithm>

namespace velkarn {
namespace {

struct OwnType {
    const char* extension;
    const char* mime;
    const char* name_key;
    const char* icon;
};

constexpr OwnType kOwnTypes[] = {
    {"edc", "application/x-velkarn-container", "UI.TYPE_CONTAINER", "container"},
    {"ebk", "application/x-velkarn-backup", "UI.TYPE_BACKUP", "backup"},
    {"efs", "application/x-velkarn-fileset", "UI.TYPE_FILESET", "fileset"},
    {"bk", "application/x-velkarn-backup-script", "UI.TYPE_BACKUP_SCRIPT", "backup-script"},
    {"fs", "application/x-velkarn-fileset-script", "UI.TYPE_FILESET_SCRIPT", "fileset-script"},
    {"edb", "application/x-velkarn-key-database", "UI.TYPE_KEY_DATABASE", "key-database"},
    {"kf", "application/x-velkarn-key-file", "UI.TYPE_KEY_FILE", "key-file"},
    {"yl", "application/x-velkarn-yubikey-list", "UI.TYPE_YUBIKEY_LIST", "key-yubikey"},
    {"yld", "application/x-velkarn-yubikey-dump", "UI.TYPE_YUBIKEY_DUMP", "key-yubikey"},
};

/// Types are never freed: icons must not be destroyed after the application.
using TypeCache = QHash<QString, const FileType*>;

const FileType* NewType(const char* mime, const char* name_key, const char* icon)
{
    return new FileType{mime, Text(name_key), Icon(icon)};
}

const FileType* SystemType(const QString& file_name)
{
    static auto& by_mime = *new TypeCache;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(file_name, QMimeDatabase::MatchExtension);
    const FileType*& type = by_mime[mime.name()];
    if (!type) {
        QIcon icon;
        for (const QString& name : {mime.iconName(), mime.genericIconName(), QString("unknown")})
            if (icon.isNull())
                icon = Icon(name);
        type = new FileType{mime.name(), mime.isDefault() ? Text("UI.TYPE_FILE") : mime.comment(), icon};
    }
    return type;
}

const FileType* TypeByExtension(const QString& extension)
{
    for (const OwnType& own : kOwnTypes)
        if (extension.compare(QLatin1String(own.extension), Qt::CaseInsensitive) == 0)
            return NewType(own.mime, own.name_key, own.icon);
    return SystemType("file." + extension);
}

} // namespace

const FileType& FileTypeOf(const QString& name)
{
    const QString file = name.sliced(name.lastIndexOf('/') + 1);
    qsizetype dot = file.lastIndexOf('.');
    if (dot <= 0) {
        // A name such as "Makefile" has a type of its own, and asking costs a search. Numbered names, which
        // come by the thousand, have none.
        static const FileType* plain = SystemType("file");
        const bool numbered =
            std::any_of(file.begin(), file.end(), [](QChar unit) { return unit.isDigit(); });
        return numbered ? *plain : *SystemType(file);
    }
    if (QStringView(file).first(dot).endsWith(u".tar"))
        dot -= 4;

    static auto& by_extension = *new TypeCache;
    const QString extension = file.sliced(dot + 1);
    const FileType*& type = by_extension[extension];
    if (!type)
        type = TypeByExtension(extension);
    return *type;
}

const FileType& FolderType()
{
    static const FileType* type = NewType("inode/directory", "UI.TYPE_FOLDER", "folder");
    return *type;
}

const FileType& LinkType()
{
    static const FileType* type = NewType("inode/symlink", "UI.TYPE_LINK", "inode-symlink");
    return *type;
}

const FileType& SpecialFileType()
{
    static const FileType* type = NewType("", "UI.TYPE_SPECIAL", "unknown");
    return *type;
}

} // namespace velkarn
