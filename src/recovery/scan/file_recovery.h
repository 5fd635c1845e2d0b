#pragma once

#include "base/error.h"
#include "engines/storage/destination.h"
#include "recovery/scan/header_probe.h"
#include "recovery/scan/scanner.h"

#include <map>

namespace velkarn::recovery {

inline constexpr const char* kRecoveredFolder = "Velkarn Recovered Files";
inline constexpr const char* kFailedFolder = "Velkarn Failed Recovery";

/// Writes out the files whose headers were found, one at a time, in the order of the damaged file. Where a
/// path comes more than once, each new version takes the name and the one that had it, in either folder,
/// steps aside to a numbered name, so that only the newest lies under the real name. It never replaces
/// anything.
class FileRecovery {
public:
    /// `read` hears of every piece of a file's data that has been read.
    FileRecovery(const DamagedFile& file, const ScanJob& job, std::function<bool()> cancelled,
                 std::function<void(std::uint64_t bytes)> read);

    /// True when the file is whole and lies among the recovered ones. What could be read of one that is
    /// damaged, or was cancelled, lies among the failed ones. Throws only when no file at all can be written.
    bool RecoverFile(const FoundFile& found);

    /// Once the disk is full, the file that was being written is dropped: it is not damaged, and nothing
    /// more is written.
    bool disk_full() const { return !disk_full_.empty(); }
    const xstring& disk_full_path() const { return disk_full_; }
    /// A failure that names the file that did not fit.
    void RethrowDiskFull() const;
    /// How many paths have come more than once.
    std::uint32_t versioned_paths() const { return versioned_; }

private:
    /// Where the newest version of one path lies so far, in each of the two folders.
    struct Versions {
        std::uint32_t count = 0;
        std::optional<xstring> recovered;
        std::optional<xstring> failed;
    };

    bool Recover(const FoundFile& found);
    bool WriteContents(const FoundFile& found, const storage::OutputFile& output);
    const storage::OutputFolder& Root(std::optional<storage::OutputFolder>& root, const char* name);
    bool Attempt(const std::function<void()>& step);
    void NoteDiskFull(const win_error& error, const xstring& path);

    const DamagedFile& file_;
    std::function<bool()> cancelled_;
    std::function<void(std::uint64_t)> read_;
    ComponentPtr cipher_;
    ComponentPtr compressor_;
    Bytes buffer_;
    storage::OutputFolder target_;
    std::optional<storage::OutputFolder> recovered_;
    std::optional<storage::OutputFolder> failed_;
    std::map<xstring, Versions> versions_;
    std::uint32_t versioned_ = 0;
    xstring writing_; ///< The path of the file being written, for messages.
    xstring disk_full_;
};

} // namespace velkarn::recovery
