#pragma once

#include "base/bytes.h"
#include "base/xstring.h"
#include "platform/file_types.h"

#include <optional>
#include <vector>

/// Questions about paths and simple operations on them. Every path is literal: "*" and "?" are name
/// characters.
namespace dori {

using platform::FileId;
using platform::FileKind;
using platform::FileStatus;
using platform::kOrdinaryFileMode;
using platform::kOrdinaryFolderMode;
using platform::kPrivateFileMode;
using platform::kPrivateFolderMode;
using platform::Links;
using platform::Timestamp;

/// Nothing when the path cannot be examined. With NoFollow, "link/" is the link too.
std::optional<FileStatus> FindFileStatus(const xstring& path, Links links = Links::NoFollow);
/// Throws when the path cannot be examined.
FileStatus GetFileStatus(const xstring& path, Links links = Links::NoFollow);
/// What walkers ask: by default a link is a Link, whatever it points at.
FileKind GetFileKind(const xstring& path, Links links = Links::NoFollow);

/// A dangling link exists.
bool PathExists(const xstring& path);
/// Anything but a folder; follows links.
bool FileExists(const xstring& path);
/// Follows links.
bool DirExists(const xstring& path);
/// By device and inode; follows links. False when either is missing.
bool IsSameFile(const xstring& first, const xstring& second);
/// A missing folder is empty.
bool IsDirEmpty(const xstring& folder);
/// Finds out by creating a file.
bool IsDirWritable(const xstring& folder);

std::uint64_t FileSize(const xstring& path);

/// With every link resolved, as far as the path exists.
xstring RealPath(const xstring& path);
/// Resolves the links above the last component only: a link at the end stays a link, since that is what
/// would be stored, moved or replaced.
xstring WithRealParent(const xstring& path);

struct DirEntry {
    xstring name;
    FileKind kind; ///< A link to a folder is a Link.
};

/// Every entry but "." and "..", sorted by bytes. A failure's text is the folder and the system's words.
std::vector<DirEntry> ListDir(const xstring& folder);

/// Creates the folder and those missing above it. `mode` is for all that this call creates.
void DirCreate(const xstring& path, unsigned mode = kOrdinaryFolderMode);
/// The folder must be empty. Like ListDir and DeleteTree, a failure's text starts with the path itself.
void DirRemove(const xstring& folder);
/// Deletes, without shredding, an object and all below it. Follows no link and enters no other mount. A
/// missing object is no error.
void DeleteTree(const xstring& path);
/// Puts on disk the folder that holds `path`, and with it the name.
void SyncParentDir(const xstring& path);

/// The path itself when it is free, else the first free "name (N).ext", from 2.
xstring UniqueFileName(const xstring& path);

constexpr std::size_t kFileLoadLimit = 0x1000000;

/// The file's first kFileLoadLimit bytes.
SecretBytes FileLoad(const xstring& path);
/// Creates or replaces a file through a ReplacementFile.
void FileSave(const xstring& path, ByteView data, unsigned mode = kOrdinaryFileMode);

} // namespace dori
