#pragma once

#include "base/xstring.h"

/// Paths as text. "/" alone separates, letter case matters, and a leading dot starts no extension.
namespace dori {

/// Absolute, without "." or doubled slashes; a trailing slash stays. ".." goes through the real parent.
/// Nothing else is resolved, so the path of a link still names the link. Empty stays empty.
xstring NormalPath(const xstring& path);

/// Up to and including the last "/"; empty when there is none.
xstring GetFileDir(const xstring& path);
/// After the last "/".
xstring GetFileName(const xstring& path);
/// Without the dot.
xstring GetFileExt(const xstring& path);
/// The name without its last extension.
xstring GetFileBaseName(const xstring& path);
bool HasExtension(const xstring& path);

/// Adds a trailing "/" if there is none.
xstring WithTrailingSlash(xstring path);
/// Removes all of them; the root stays "/".
xstring WithoutTrailingSlash(xstring path);
/// With one "/" between the two; just the name when the folder is empty.
xstring JoinPath(const xstring& folder, const xstring& name);
/// The folder that holds a normal path, without a trailing "/". The root is its own parent.
xstring ParentDir(const xstring& path);
/// Whether `path` is `folder` or lies below it, by whole components of the text.
bool IsPathWithin(const xstring& path, const xstring& folder);

bool IsAbsolutePath(const xstring& path);
bool IsRootDir(const xstring& path);

} // namespace dori
