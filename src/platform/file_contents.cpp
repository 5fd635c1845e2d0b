#include "platform/file_io.h"

#include "platform/io_faults.h"
#include "platform/share_lock.h"
#include "platform/system_call.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

int OpenFlags(const OpenOptions& options)
{
    // Without O_NONBLOCK, a FIFO put in the file's place at the last moment would hang the open.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (options.links == Links::NoFollow)
        flags |= O_NOFOLLOW;
    if (options.disposition != Disposition::OpenExisting)
        flags |= O_CREAT;
    if (options.disposition == Disposition::CreateNew)
        flags |= O_EXCL;

    if (options.access == Access::Write)
        return flags | O_WRONLY;
    if (options.access == Access::ReadWrite || options.disposition == Disposition::CreateAlways)
        return flags | O_RDWR;
    if (options.access == Access::None && options.disposition == Disposition::OpenExisting)
        return flags | O_PATH;
    return flags | O_RDONLY;
}

Result<> RequireRegular(const Result<FileStatus>& status)
{
    if (!status)
        return status.failure();
    switch (status->kind) {
    case FileKind::File: return {};
    case FileKind::Folder: return Failure{EISDIR};
    case FileKind::Link: return Failure{ELOOP};
    default: return Failure{ENXIO};
    }
}

/// Repeats `step(done)` until `count` bytes have moved or a step moves none.
template <class Step>
Result<std::size_t> Transfer(Io kind, std::size_t count, Step step)
{
    std::size_t done = 0;
    while (done < count) {
        const auto moved = Perform(kind, [&] { return step(done); });
        if (!moved)
            return moved.failure();
        if (*moved == 0)
            break;
        done += static_cast<std::size_t>(*moved);
    }
    return done;
}

Result<> RequireAll(const Result<std::size_t>& written, std::size_t count)
{
    if (written && *written < count)
        return Failure{ENOSPC};
    return DropValue(written);
}

/// `status` may be null, which spares a new file a look.
Result<Descriptor> Open(const At& file, const OpenOptions& options, FileStatus* status)
{
    // Merely opening a device or a FIFO can have effects, so look first.
    if (options.disposition != Disposition::CreateNew && !options.seen_regular) {
        const auto regular = RequireRegular(Stat(file, options.links));
        if (!regular && (regular.error() != ENOENT || options.disposition == Disposition::OpenExisting))
            return regular.failure();
    }

    const Io kind = options.disposition == Disposition::OpenExisting ? Io::Open : Io::Create;
    auto opened = Own(PerformAt(kind, file, [&](int folder, const char* name) {
        return openat(folder, name, OpenFlags(options), options.mode);
    }));
    if (!opened)
        return opened;

    Result<> ready;
    if (status || options.disposition != Disposition::CreateNew) {
        auto opened_status = Stat(opened->get());
        if (options.disposition != Disposition::CreateNew)
            ready = RequireRegular(opened_status);
        else if (!opened_status)
            ready = opened_status.failure();
        if (ready && status)
            *status = *opened_status;
    }
    if (ready && options.share)
        ready = LockShare(opened->get(), options.access, *options.share);
    if (ready && options.disposition == Disposition::CreateAlways)
        ready = Truncate(opened->get(), 0);
    if (!ready)
        return ready.failure();
    return opened;
}

} // namespace

Result<Descriptor> OpenFile(const At& file, const OpenOptions& options)
{
    return Open(file, options, nullptr);
}

Result<Descriptor> OpenFile(const At& file, const OpenOptions& options, FileStatus& status)
{
    return Open(file, options, &status);
}

Result<Descriptor> CreateUnnamedFile(int folder, Access access, unsigned mode)
{
    // NameFile needs /proc, since naming a file by its descriptor alone takes a privilege.
    static const bool can_be_named = ::access("/proc/self/fd", X_OK) == 0;
    if (!can_be_named || UnnamedFilesWithheld())
        return Failure{EOPNOTSUPP};
    const int flags = O_TMPFILE | O_CLOEXEC | (access == Access::Write ? O_WRONLY : O_RDWR);
    auto opened = Own(Perform(Io::Create, [&] { return openat(folder, ".", flags, mode); }));
    // Kernels that predate such files take the flag for O_DIRECTORY.
    if (opened.error() == EISDIR || opened.error() == EINVAL)
        return Failure{EOPNOTSUPP};
    return opened;
}

Result<Descriptor> HoldEntry(const At& entry)
{
    return Own(PerformAt(Io::Open, entry, [](int folder, const char* name) {
        return openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }));
}

Result<Descriptor> OpenFolder(const At& folder, Links links)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::NoFollow ? O_NOFOLLOW : 0);
    return Own(PerformAt(Io::Open, folder,
                         [&](int parent, const char* name) { return openat(parent, name, flags); }));
}

Result<Descriptor> EnterFolder(const At& folder, Links links)
{
    auto opened = OpenFolder(folder, links);
    if (opened.error() != EACCES)
        return opened;
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (links == Links::NoFollow ? O_NOFOLLOW : 0);
    return Own(PerformAt(Io::Open, folder,
                         [&](int parent, const char* name) { return openat(parent, name, flags); }));
}

Result<std::size_t> Read(int file, void* buffer, std::size_t count)
{
    return Transfer(Io::Read, count, [&](std::size_t done) {
        return read(file, static_cast<char*>(buffer) + done, count - done);
    });
}

Result<std::size_t> ReadAt(int file, void* buffer, std::size_t count, std::uint64_t offset)
{
    return Transfer(Io::Read, count, [&](std::size_t done) {
        return pread(file, static_cast<char*>(buffer) + done, count - done,
                     static_cast<off_t>(offset + done));
    });
}

Result<> Write(int file, const void* data, std::size_t count)
{
    const auto step = [&](std::size_t done) {
        return write(file, static_cast<const char*>(data) + done, count - done);
    };
    return RequireAll(Transfer(Io::Write, count, step), count);
}

Result<> WriteAt(int file, const void* data, std::size_t count, std::uint64_t offset)
{
    const auto step = [&](std::size_t done) {
        return pwrite(file, static_cast<const char*>(data) + done, count - done,
                      static_cast<off_t>(offset + done));
    };
    return RequireAll(Transfer(Io::Write, count, step), count);
}

Result<std::string> ReadWholeFile(const At& file)
{
    const auto opened = OpenFile(file);
    if (!opened)
        return opened.failure();

    std::string contents;
    char buffer[16384];
    for (;;) {
        const auto count = Read(opened->get(), buffer, sizeof buffer);
        if (!count)
            return count.failure();
        contents.append(buffer, *count);
        if (*count < sizeof buffer)
            return contents;
    }
}

Result<std::uint64_t> Seek(int file, std::int64_t distance, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t position = lseek(file, distance, whence);
    if (position < 0)
        return LastFailure();
    return static_cast<std::uint64_t>(position);
}

Result<> Truncate(int file, std::uint64_t size)
{
    return DropValue(Perform(Io::Truncate, [&] { return ftruncate(file, static_cast<off_t>(size)); }));
}

Result<> Sync(int file_or_folder)
{
    const auto synced = Perform(Io::Sync, [&] { return fsync(file_or_folder); });
    // Some file systems have no way to sync a folder.
    if (synced.error() == EINVAL && Stat(file_or_folder).value_or({}).kind == FileKind::Folder)
        return {};
    return DropValue(synced);
}

Result<> SyncFolder(const At& folder)
{
    const auto opened = OpenFolder(folder, Links::Follow);
    if (opened)
        return Sync(opened->get());
    if (opened.error() != EACCES)
        return opened.failure();
    // A folder that may be written but not read has no descriptor to sync.
    sync();
    return {};
}

Result<> SyncFileSystem(int any_file_on_it)
{
    return DropValue(Perform(Io::Sync, [&] { return syncfs(any_file_on_it); }));
}

void StartWriteback(int file, std::uint64_t offset, std::uint64_t count)
{
    sync_file_range(file, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
}

Result<std::vector<Extent>> FindHoles(int file, std::uint64_t size)
{
    const auto position = Perform(Io::Query, [&] { return lseek(file, 0, SEEK_CUR); });
    if (!position)
        return position.failure();

    std::vector<Extent> holes;
    // The end of the file counts as a hole, and must not pass for one when the file has shrunk.
    const off_t end = std::min(static_cast<off_t>(size), lseek(file, 0, SEEK_END));
    for (off_t data = 0; data < end;) {
        const off_t hole = lseek(file, data, SEEK_HOLE);
        if (hole < data || hole >= end)
            break;
        data = lseek(file, hole, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            data = lseek(file, 0, SEEK_END);
        if (data <= hole)
            break;
        holes.push_back(
            {static_cast<std::uint64_t>(hole), static_cast<std::uint64_t>(std::min(data, end) - hole)});
    }
    if (lseek(file, *position, SEEK_SET) < 0)
        return LastFailure();
    return holes;
}

} // namespace platform
