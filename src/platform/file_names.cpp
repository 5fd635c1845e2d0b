#include "platform/file_io.h"

#include "platform/system_call.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

/// For file systems that lack RENAME_NOREPLACE.
int RenameByLinking(const KernelPath& from, const KernelPath& to)
{
    if (linkat(from.folder(), from.name(), to.folder(), to.name(), 0) == 0) {
        if (unlinkat(from.folder(), from.name(), 0) == 0)
            return 0;
        const int error = errno;
        unlinkat(to.folder(), to.name(), 0);
        errno = error;
        return -1;
    }

    // Folders, and file systems without hard links, leave only a look before the leap.
    struct stat taken = {};
    if (fstatat(to.folder(), to.name(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        errno = EEXIST;
    return errno == ENOENT ? renameat(from.folder(), from.name(), to.folder(), to.name()) : -1;
}

Result<std::string> TakeAllocated(char* text)
{
    if (!text)
        return LastFailure();
    const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
    return std::string(text);
}

} // namespace

Result<> Rename(const At& from, const At& to, Existing existing)
{
    const KernelPath source(from);
    const KernelPath target(to);
    if (const int error = source.error() ? source.error() : target.error())
        return Failure{error};

    const unsigned flags = existing == Existing::Keep ? RENAME_NOREPLACE : 0;
    const auto renamed = Perform(Io::Rename, [&] {
        return renameat2(source.folder(), source.name(), target.folder(), target.name(), flags);
    });
    if (flags && (renamed.error() == EINVAL || renamed.error() == ENOSYS || renamed.error() == EOPNOTSUPP))
        return DropValue(Perform(Io::Rename, [&] { return RenameByLinking(source, target); }));
    return DropValue(renamed);
}

Result<> NameFile(int unnamed_file, const At& name)
{
    const KernelPath target(name);
    if (target.error())
        return Failure{target.error()};
    // Older kernels name a file by its descriptor alone only for a privileged process; /proc serves the rest,
    // at the cost of a look-up.
    static std::atomic<bool> by_descriptor = true;
    if (by_descriptor.load(std::memory_order_relaxed)) {
        const auto named = Perform(Io::Rename, [&] {
            return linkat(unnamed_file, "", target.folder(), target.name(), AT_EMPTY_PATH);
        });
        if (named.error() != ENOENT)
            return DropValue(named);
        by_descriptor = false;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(unnamed_file);
    return DropValue(Perform(Io::Rename, [&] {
        return linkat(AT_FDCWD, path.c_str(), target.folder(), target.name(), AT_SYMLINK_FOLLOW);
    }));
}

Result<> RemoveFile(const At& file)
{
    return DropValue(
        PerformAt(Io::Remove, file, [](int folder, const char* name) { return unlinkat(folder, name, 0); }));
}

Result<> RemoveFolder(const At& empty_folder)
{
    return DropValue(PerformAt(Io::Remove, empty_folder, [](int parent, const char* name) {
        return unlinkat(parent, name, AT_REMOVEDIR);
    }));
}

Result<> MakeFolder(const At& folder, unsigned mode)
{
    return DropValue(PerformAt(Io::Create, folder,
                               [&](int parent, const char* name) { return mkdirat(parent, name, mode); }));
}

Result<> MakeLink(const At& link, const std::string& target)
{
    if (target.find('\0') != target.npos)
        return Failure{EINVAL};
    return DropValue(PerformAt(Io::Create, link, [&](int folder, const char* name) {
        return symlinkat(target.c_str(), folder, name);
    }));
}

Result<std::string> ReadLink(const At& link)
{
    char target[PATH_MAX];
    const auto size = PerformAt(Io::Query, link, [&](int folder, const char* name) {
        return readlinkat(folder, name, target, sizeof target);
    });
    if (!size)
        return size.failure();
    return std::string(target, static_cast<std::size_t>(*size));
}

Result<std::string> RealPath(const std::string& path)
{
    if (path.find('\0') != path.npos)
        return Failure{EINVAL};
    return TakeAllocated(realpath(path.c_str(), nullptr));
}

std::string RealPathAsFarAsExists(const std::string& path)
{
    for (std::size_t end = path.size(); end != 0 && end != path.npos; end = path.rfind('/', end - 1))
        if (const auto real = RealPath(path.substr(0, end)))
            return (*real == "/" && end < path.size() ? "" : *real) + path.substr(end);
    return path;
}

Result<std::string> CurrentFolder()
{
    return TakeAllocated(getcwd(nullptr, 0));
}

Result<std::vector<FolderEntry>> ListFolder(int folder)
{
    if (lseek(folder, 0, SEEK_SET) < 0)
        return LastFailure();

    std::vector<FolderEntry> entries;
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const auto size = Perform(Io::Query, [&] { return getdents64(folder, buffer, sizeof buffer); });
        if (!size)
            return size.failure();
        if (*size == 0)
            break;

        for (ssize_t offset = 0; offset < *size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // An entry that cannot be examined stays in, as a file, so that whoever opens it reports why.
            const FileKind kind = entry->d_type == DT_UNKNOWN
                                      ? Stat({folder, name}).value_or({.kind = FileKind::File}).kind
                                      : KindOfMode(DTTOIF(entry->d_type));
            entries.push_back({std::move(name), kind});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& left, const FolderEntry& right) { return left.name < right.name; });
    return entries;
}

} // namespace platform
