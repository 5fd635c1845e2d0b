#pragma once

#include <cerrno>
#include <compare>
#include <cstdint>

namespace platform {

enum class Access { None, Attributes, Read, Write, ReadWrite };
enum class Disposition { CreateNew, CreateAlways, OpenExisting, OpenAlways };
/// What others may do with a file while it is open.
enum class Share { None, Read, ReadWrite };
/// What an open answers when another opener's share lock stands against it. Not EWOULDBLOCK, which is also
/// how the system says that it can start no further thread or process.
constexpr int kShareConflict = ETXTBSY;
enum class SeekOrigin { Begin, Current, End };
/// Whether a symbolic link in the last component of a path is followed.
enum class Links { NoFollow, Follow };

/// Special stands for FIFOs, sockets and devices.
enum class FileKind { Missing, File, Folder, Link, Special };

/// Permission bits for new objects; the umask still applies.
constexpr unsigned kOrdinaryFileMode = 0666;
constexpr unsigned kOrdinaryFolderMode = 0777;
constexpr unsigned kPrivateFileMode = 0600;
constexpr unsigned kPrivateFolderMode = 0700;

/// Since 1 January 1970 UTC.
struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    auto operator<=>(const Timestamp&) const = default;
};

/// Equal for two names of the same file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    auto operator<=>(const FileId&) const = default;
};

struct FileStatus {
    FileKind kind = FileKind::Missing;
    FileId id;
    std::uint64_t size = 0;
    std::uint64_t allocated = 0; ///< Bytes on disk; less than the size when there are holes.
    unsigned mode = 0;           ///< Permission, set-id and sticky bits.
    unsigned owner = 0;
    unsigned group = 0;
    unsigned hard_links = 0;
    bool mount_root = false; ///< Something is mounted here; bind mounts count.
    Timestamp accessed;
    Timestamp modified;
    Timestamp changed; ///< The last change to contents or attributes; no program can set it back.
    Timestamp created; ///< Zero where the file system does not keep it.
};

} // namespace platform
