#include "recovery/scan/file_recovery.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "recovery/scan/content_writer.h"
#include "suite/required_algorithms.h"

#include <algorithm>

namespace velkarn::recovery {
namespace {

using storage::OutputFile;
using storage::OutputFolder;

constexpr std::uint64_t kReadSize = 256 * 1024;

struct OutputPath {
    xstring folders;
    xstring name;

    xstring relative() const { return folders.empty() ? name : folders + u"/" + name; }
};

/// Nothing for a path that climbs or has no name. One that starts at the root stays below the output folder.
std::optional<OutputPath> ParseStoredPath(const xstring& path)
{
    std::vector<xstring> folders = GetFileDir(path).split(u"/");
    std::erase(folders, xstring(u"."));
    const xstring name = GetFileName(path);
    if (name.empty() || name == u"." || name == u".." || std::ranges::count(folders, xstring(u"..")) > 0)
        return std::nullopt;
    return OutputPath{Join(folders, u"/"), name};
}

xstring FreeName(const OutputFolder& folder, const xstring& name)
{
    return folder.Find(name) ? GetFileName(UniqueFileName(folder.PathOf(name))) : name;
}

/// `newest` is where this run put the newest version so far in the folder; when that is the real name, the
/// version moves to the next numbered one. A name that was taken before the run is never touched.
void StepAside(const OutputFolder& root, const OutputPath& path, std::optional<xstring>& newest)
{
    if (newest != path.name)
        return;
    const OutputFolder folder = root.EnterPath(path.folders);
    const xstring older = FreeName(folder, path.name);
    const auto renamed = platform::Rename({folder.descriptor(), path.name.native()},
                                          {folder.descriptor(), older.native()}, platform::Existing::Keep);
    // Whoever removed it has left the name free.
    if (!renamed && renamed.error() != ENOENT)
        ThrowErrno(renamed.error(), folder.PathOf(path.name));
    newest = older;
}

void Publish(OutputFile& output, const OutputFolder& root, const OutputPath& path,
             std::optional<xstring>& newest)
{
    StepAside(root, path, newest);
    const OutputFolder folder = root.EnterPath(path.folders);
    const xstring name = FreeName(folder, path.name);
    output.Publish(folder, name, platform::Existing::Keep);
    newest = name;
}

} // namespace

FileRecovery::FileRecovery(const DamagedFile& file, const ScanJob& job, std::function<bool()> cancelled,
                           std::function<void(std::uint64_t)> read)
    : file_(file), cancelled_(std::move(cancelled)), read_(std::move(read)),
      cipher_(RequireCipher(job.algorithms.cipher)),
      compressor_(RequireCompressor(job.algorithms.compressor)), target_(job.target_folder)
{
    cipher_->As<ICipherParameters>().SetKey(job.key);
}

bool FileRecovery::RecoverFile(const FoundFile& found)
{
    if (disk_full())
        return false;
    try {
        return Recover(found);
    } catch (const win_error& error) {
        if (error.code() != ErrorCode::DiskFull)
            throw;
        NoteDiskFull(error, writing_);
        return false;
    }
}

bool FileRecovery::Recover(const FoundFile& found)
{
    const auto path = ParseStoredPath(found.header.path);
    if (!path)
        return false;
    Versions& versions = versions_[path->relative()];
    if (++versions.count == 2)
        ++versioned_;

    // The file has a name only once it is known which of the two folders it belongs in.
    const xstring relative = path->relative();
    writing_ = JoinPath(JoinPath(target_.path(), xstring(kRecoveredFolder)), relative);
    const OutputFolder& recovered = Root(recovered_, kRecoveredFolder);
    OutputFile output(recovered, relative);
    if (WriteContents(found, output) &&
        Attempt([&] { Publish(output, recovered, *path, versions.recovered); })) {
        // An older version that failed must not pass for the newest one.
        if (failed_)
            Attempt([&] { StepAside(*failed_, *path, versions.failed); });
        return true;
    }
    if (!disk_full() &&
        Attempt([&] { Publish(output, Root(failed_, kFailedFolder), *path, versions.failed); }))
        // Nor may an older whole one, when the newest is damaged.
        Attempt([&] { StepAside(recovered, *path, versions.recovered); });
    return false;
}

void FileRecovery::RethrowDiskFull() const
{
    if (disk_full())
        throw win_error(ErrorCode::DiskFull, disk_full_);
}

void FileRecovery::NoteDiskFull(const win_error& error, const xstring& path)
{
    if (error.code() == ErrorCode::DiskFull && !disk_full())
        disk_full_ = path.empty() ? target_.path() : path;
}

bool FileRecovery::WriteContents(const FoundFile& found, const OutputFile& output)
{
    const format8::FileHeader& header = found.header;
    ContentWriter writer(header, output, cancelled_);
    auto& decompress = compressor_->As<ICompressorStream>();
    auto& decrypt = cipher_->As<ICipherStream>();
    const bool written = Attempt([&] {
        if (header.sparse_size)
            output.SetSize(*header.sparse_size);
        cipher_->As<ICipherParameters>().SetIV(header.iv);
        decompress.Init(CompressorDirection::Decompress, writer);
        decrypt.Init(CipherDirection::Decrypt, decompress);
        for (std::uint64_t left = header.data_size; left > 0; left -= std::min(left, kReadSize)) {
            if (cancelled_())
                throw user_abort();
            decrypt.Write(file_.Read(found.header_offset - left, std::min(left, kReadSize), buffer_));
            read_(std::min(left, kReadSize));
        }
        decrypt.Done();
    });
    return written && writer.intact();
}

/// Made when it is first needed, so that a scan which finds nothing leaves nothing.
const OutputFolder& FileRecovery::Root(std::optional<OutputFolder>& root, const char* name)
{
    if (!root)
        root = target_.EnterPath(name);
    return *root;
}

bool FileRecovery::Attempt(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const win_error& error) {
        NoteDiskFull(error, writing_);
        return false;
    } catch (const generic_error&) {
        return false;
    }
}

} // namespace velkarn::recovery
