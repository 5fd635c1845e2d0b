#pragma once

#include "base/xstring.h"

#include <QByteArray>

#include <vector>

class QMimeData;

/// Files on the clipboard and in drags, as file managers exchange them. Names that are not UTF-8 survive.
namespace velkarn {

inline constexpr const char* kUriListType = "text/uri-list";

enum class Transfer { Copy, Move };

QByteArray EncodeUriList(const std::vector<xstring>& paths);
/// For QClipboard or QDrag, which take it over. Move marks the files as cut.
QMimeData* NewFileMimeData(const std::vector<xstring>& paths, Transfer transfer = Transfer::Copy);

/// Looks at the offered types only, so it never makes the source produce its files. Null holds nothing.
bool HasFilePaths(const QMimeData* data);
/// The local files, absolute and without a trailing "/"; other addresses are left out.
std::vector<xstring> FilePathsOf(const QMimeData* data);
bool IsCut(const QMimeData* data);

} // namespace velkarn
