#pragma once

#include "platform/descriptor.h"
#include "platform/file_types.h"

#include <string>
#include <vector>

/// The one way to the file system. Interrupted calls are retried, paths may be of any length, and tests can
/// make any call fail (platform/io_faults.h).
namespace platform {

/// A path, or a name relative to an open folder: `Stat(path)`, `Stat({folder.get(), name})`.
struct At {
    static constexpr int kCurrentFolder = -100;

    At(std::string path) : name(std::move(path)) {}
    At(const char* path) : name(path) {}
    At(int open_folder, std::string relative) : folder(open_folder), name(std::move(relative)) {}

    int folder = kCurrentFolder;
    std::string name;
};

// Open files

struct OpenOptions {
    Access access = Access::Read;
    Disposition disposition = Disposition::OpenExisting;
    /// With a value, an advisory share lock is taken before any truncation; a conflict is kShareConflict.
    std::optional<Share> share;
    /// With NoFollow a link is ELOOP.
    Links links = Links::Follow;
    unsigned mode = kOrdinaryFileMode;
    /// The caller has found a regular file under the name itself, so the look that opening makes first, lest
    /// it open a device, is spared. What was opened is still checked.
    bool seen_regular = false;
};

/// Opens a regular file, and never blocks: a folder is EISDIR; a FIFO, socket or device is ENXIO.
Result<Descriptor> OpenFile(const At& file, const OpenOptions& options = {});
/// The same, and says what the open file is, as Stat of its descriptor would.
Result<Descriptor> OpenFile(const At& file, const OpenOptions& options, FileStatus& status);
Result<Descriptor> OpenFolder(const At& folder, Links links = Links::NoFollow);
/// Holds what the name leads to, a link itself rather than what it leads to, without opening it for anything:
/// once its name is gone, it is freed when the descriptor is closed.
Result<Descriptor> HoldEntry(const At& entry);
/// Also opens a folder that may be passed through but not listed. That one serves only in an `At`.
Result<Descriptor> EnterFolder(const At& folder, Links links = Links::NoFollow);

/// A new regular file in `folder` that has no name, and is gone when it is closed unless NameFile gives it
/// one. EOPNOTSUPP where the file system or the kernel cannot make such a file.
Result<Descriptor> CreateUnnamedFile(int folder, Access access, unsigned mode = kPrivateFileMode);

/// Fewer bytes than asked for means the end of the file.
Result<std::size_t> Read(int file, void* buffer, std::size_t count);
Result<std::size_t> ReadAt(int file, void* buffer, std::size_t count, std::uint64_t offset);
/// All of the bytes, or a failure.
Result<> Write(int file, const void* data, std::size_t count);
Result<> WriteAt(int file, const void* data, std::size_t count, std::uint64_t offset);
/// Reads to the end, whatever size the file claims; for small files, those of /proc and /sys included.
Result<std::string> ReadWholeFile(const At& file);

Result<std::uint64_t> Seek(int file, std::int64_t distance, SeekOrigin origin);
/// Cuts or extends.
Result<> Truncate(int file, std::uint64_t size);
/// Puts a file's contents, or a folder's entries, on disk.
Result<> Sync(int file_or_folder);
Result<> SyncFolder(const At& folder);
/// One call in place of a Sync for each of many files.
Result<> SyncFileSystem(int any_file_on_it);
/// Starts writing a range to disk without waiting, which shortens the Sync that follows.
void StartWriteback(int file, std::uint64_t offset, std::uint64_t count);

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;

    bool operator==(const Extent&) const = default;
};

/// The holes in the first `size` bytes, in order; none where the file system cannot tell.
Result<std::vector<Extent>> FindHoles(int file, std::uint64_t size);

// Attributes

Result<FileStatus> Stat(const At& object, Links links = Links::NoFollow);
Result<FileStatus> Stat(int file);
Result<> SetMode(int file, unsigned mode);
/// Never follows a link, which is EOPNOTSUPP.
Result<> SetMode(const At& object, unsigned mode);
Result<> SetOwner(int file, unsigned owner, unsigned group);
/// A time without a value stays as it is.
Result<> SetTimes(int file, std::optional<Timestamp> modified, std::optional<Timestamp> accessed = {});
/// Never follows a link.
Result<> SetTimes(const At& object, std::optional<Timestamp> modified,
                  std::optional<Timestamp> accessed = {});
/// For a file that this process has just made: it was accessed when it was made, so its access time becomes
/// the present one rather than be looked up to stay.
Result<> SetTimesOfNewFile(int file, Timestamp modified);
/// The process may run this regular file.
bool IsExecutable(const At& file);
/// The process may write to this file or folder.
bool IsWritable(const At& object);

/// Extended attributes in the "user." namespace, named without that prefix.
Result<std::vector<std::string>> ListUserAttributes(int file);
Result<std::string> GetUserAttribute(int file, const std::string& name);
Result<> SetUserAttribute(int file, const std::string& name, const std::string& value);
Result<> RemoveUserAttribute(int file, const std::string& name);
bool SupportsUserAttributes(const std::string& path);

// Names

enum class Existing { Keep, Replace };

/// With Existing::Keep a name that is taken is EEXIST. Across mounts: EXDEV.
Result<> Rename(const At& from, const At& to, Existing existing = Existing::Keep);
/// Gives a file from CreateUnnamedFile its name, in any folder of its file system. A name that is taken is
/// EEXIST.
Result<> NameFile(int unnamed_file, const At& name);
/// Unlinks anything but a folder.
Result<> RemoveFile(const At& file);
Result<> RemoveFolder(const At& empty_folder);
Result<> MakeFolder(const At& folder, unsigned mode = kOrdinaryFolderMode);
Result<> MakeLink(const At& link, const std::string& target);
Result<std::string> ReadLink(const At& link);
/// Absolute, with every link resolved; the object must exist.
Result<std::string> RealPath(const std::string& path);
/// The same for an absolute path whose last components may be missing; those stay as they are.
std::string RealPathAsFarAsExists(const std::string& path);
Result<std::string> CurrentFolder();

struct FolderEntry {
    std::string name;
    FileKind kind; ///< Of the entry itself: a link is a Link, whatever it points at.
};

/// Everything but "." and "..", sorted by bytes.
Result<std::vector<FolderEntry>> ListFolder(int folder);

// Volumes

struct VolumeSpace {
    std::uint64_t total = 0;
    std::uint64_t available = 0; ///< To this user.
    std::uint64_t block_size = 0;
    bool read_only = false;
};

Result<VolumeSpace> StatVolume(int file);

} // namespace platform
