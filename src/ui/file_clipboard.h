#pragma once

#include "base/xstring.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

class QMimeData;

/// Files on the clipboard and in drags, as file managers exchange them. Names that are not UTF-8 survive.
namespace velkarn {

inline constexpr const char* kUriListType = "text/uri-list";

enum class Transfer { Copy, Move };

/// The types in which files are offered, so that a paste works in the usual file managers. Move marks the
/// files as cut.
QStringList FileMimeTypes(Transfer transfer);
/// The data of one of those types; empty for another type.
QByteArray EncodeFileMimeData(const QString& type, const std::vector<xstring>& paths, Transfer transfer);
/// For QClipboard or QDrag, which take it over.
QMimeData* NewFileMimeData(const std::vector<xstring>& paths, Transfer transfer = Transfer::Copy);

/// Looks at the offered types only, so it never makes the source produce its files. Null holds nothing.
bool HasFilePaths(const QMimeData* data);
/// The local files, absolute and without a trailing "/"; other addresses are left out.
std::vector<xstring> FilePathsOf(const QMimeData* data);
bool IsCut(const QMimeData* data);

} // namespace velkarn
