#pragma once

#include "base/xfile.h"

#include <optional>
#include <string_view>
#include <vector>

namespace dori {

/// The first writable of $TMPDIR, "/tmp", the home folder and the current folder; without a trailing "/".
xstring FetchTempDir();
/// With a trailing "/".
xstring GetTempDir();

/// A name (not a path) that is free in the folder: the prefix, `length` random Base64Url characters and the
/// suffix, cut to 255 bytes. Empty when none was found. It reserves nothing.
xstring MakeTempName(const xstring& folder, int length, const xstring& prefix = {},
                     const xstring& suffix = {});
/// The same for an open folder, whatever path leads to it now.
xstring MakeTempName(int folder, int length, const xstring& prefix = {}, const xstring& suffix = {});

/// A new file of a random name, open for reading and writing and shared for reading; get_name() is its path.
xfile CreateTempFile(const xstring& folder, const xstring& prefix = {}, const xstring& suffix = {},
                     unsigned mode = kPrivateFileMode);
/// What a temporary file of ours may hold, which decides how it goes when its run has left it behind.
enum class TemporaryContents {
    Ciphertext, ///< Or nothing of the user's: removed.
    Plaintext,  ///< Shredded.
};

/// The name of every temporary file of ours: ".velkarn-", the mark of this run, "-", sixteen random
/// hexadecimal digits, then ".tmp" for ciphertext or ".part" for what may be plaintext. Nobody can guess it.
std::string MakeOwnTemporaryName(TemporaryContents contents);

struct OwnTemporary {
    std::string run; ///< The mark of the run that made it.
    TemporaryContents contents;
};
/// Nothing for a name that MakeOwnTemporaryName did not make.
std::optional<OwnTemporary> ParseOwnTemporaryName(std::string_view name);

/// A new file under such a name, open for reading and writing and shared for reading; get_name() is its path.
xfile CreateOwnTemporary(const xstring& folder, TemporaryContents contents, unsigned mode = kPrivateFileMode);

struct Leftover {
    xstring name;
    TemporaryContents contents;
    platform::FileKind kind;
    platform::FileId id;
};
/// The temporaries of ours in the folder that this user's runs have left behind and that no living run
/// holds, folders of ours among them. Nothing when the folder cannot be listed.
std::vector<Leftover> FindLeftovers(int folder);

/// A new folder of a random name and mode 0700; its path, without a trailing "/".
xstring CreateTempDir(const xstring& parent, const xstring& prefix = {});

} // namespace dori
