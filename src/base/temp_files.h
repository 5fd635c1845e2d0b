#pragma once

#include "base/xfile.h"

namespace dori {

/// The first writable of $TMPDIR, "/tmp", the home folder and the current folder; without a trailing "/".
xstring FetchTempDir();
/// With a trailing "/".
xstring GetTempDir();

/// A name (not a path) that is free in the folder: the prefix, `length` random Base64Url characters and the
/// suffix, cut to 255 bytes. Empty when none was found. It reserves nothing.
xstring MakeTempName(const xstring& folder, int length, const xstring& prefix = {},
                     const xstring& suffix = {});

/// A new file of a random name, open for reading and writing and shared for reading; get_name() is its path.
xfile CreateTempFile(const xstring& folder, const xstring& prefix = {}, const xstring& suffix = {},
                     unsigned mode = kPrivateFileMode);
/// A new folder of a random name and mode 0700; its path, without a trailing "/".
xstring CreateTempDir(const xstring& parent, const xstring& prefix = {});

} // namespace dori
