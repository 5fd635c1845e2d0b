#include "ui/file_clipboard.h"

#include "base/path.h"

#include <QMimeData>
#include <QSysInfo>

#include <optional>

namespace velkarn {
namespace {

constexpr const char* kGnomeFilesType = "x-special/gnome-copied-files";
constexpr const char* kKdeCutType = "application/x-kde-cutselection";

QByteArray UriOf(const xstring& path)
{
    const std::string bytes = path.native();
    return "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/");
}

std::optional<xstring> LocalPathOf(QByteArray uri)
{
    if (!uri.startsWith("file:"))
        return {};
    uri.remove(0, 5);
    if (uri.startsWith("//")) {
        const qsizetype path_start = uri.indexOf('/', 2);
        const QByteArray host = uri.mid(2, path_start - 2);
        if (path_start < 0 || !(host.isEmpty() || host == "localhost" || host == QSysInfo::machineHostName()))
            return {};
        uri.remove(0, path_start);
    }
    const QByteArray path = QByteArray::fromPercentEncoding(uri);
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    return WithoutTrailingSlash(xstring::from_native(path.toStdString()));
}

QByteArray EncodeUriList(const std::vector<xstring>& paths)
{
    QByteArray list;
    for (const xstring& path : paths)
        list += UriOf(path) + "\r\n";
    return list;
}

} // namespace

QStringList FileMimeTypes(Transfer transfer)
{
    QStringList types{kUriListType, kGnomeFilesType};
    if (transfer == Transfer::Move)
        types.append(kKdeCutType);
    return types;
}

QByteArray EncodeFileMimeData(const QString& type, const std::vector<xstring>& paths, Transfer transfer)
{
    const bool cut = transfer == Transfer::Move;
    if (type == kUriListType)
        return EncodeUriList(paths);
    if (type == kGnomeFilesType)
        return (cut ? "cut\n" : "copy\n") + EncodeUriList(paths).trimmed().replace("\r\n", "\n");
    if (type == kKdeCutType && cut)
        return "1";
    return {};
}

QMimeData* NewFileMimeData(const std::vector<xstring>& paths, Transfer transfer)
{
    auto* data = new QMimeData;
    for (const QString& type : FileMimeTypes(transfer))
        data->setData(type, EncodeFileMimeData(type, paths, transfer));
    return data;
}

bool HasFilePaths(const QMimeData* data)
{
    return data && data->hasFormat(kUriListType);
}

std::vector<xstring> FilePathsOf(const QMimeData* data)
{
    std::vector<xstring> paths;
    if (!HasFilePaths(data))
        return paths;
    // QMimeData passes the address list through QUrl, and so does not always keep the bytes of a name.
    QByteArray list = data->data(data->hasFormat(kGnomeFilesType) ? kGnomeFilesType : kUriListType);
    while (list.endsWith('\0'))
        list.chop(1);
    for (const QByteArray& line : list.replace('\r', '\n').split('\n'))
        if (auto path = LocalPathOf(line))
            paths.push_back(std::move(*path));
    return paths;
}

bool IsCut(const QMimeData* data)
{
    return data && (data->data(kGnomeFilesType).startsWith("cut") || data->data(kKdeCutType).startsWith('1'));
}

} // namespace velkarn
