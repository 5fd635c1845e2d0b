#pragma once

#include "engines/storage/destination.h"
#include "recovery/scan/header_probe.h"
#include "recovery/scan/scanner.h"

namespace velkarn::recovery {

inline constexpr const char* kRecoveredFolder = "Velkarn Recovered Files";
inline constexpr const char* kFailedFolder = "Velkarn Failed Recovery";

/// Writes out the files whose headers were found, one at a time. It never replaces anything.
class FileRecovery {
public:
    /// `read` hears of every piece of a file's data that has been read.
    FileRecovery(const DamagedFile& file, const ScanJob& job, std::function<bool()> cancelled,
                 std::function<void(std::uint64_t bytes)> read);

    /// True when the file is whole and lies among the recovered ones. What could be read of one that is
    /// damaged, or was cancelled, lies among the failed ones. Throws only when no file at all can be written.
    bool RecoverFile(const FoundFile& found);

    /// A full disk fails only the files that do not fit, but the user must hear of it.
    void RethrowDiskFull() const;

private:
    bool WriteContents(const FoundFile& found, const storage::OutputFile& output);
    const storage::OutputFolder& Root(std::optional<storage::OutputFolder>& root, const char* name);
    bool Attempt(const std::function<void()>& step);

    const DamagedFile& file_;
    std::function<bool()> cancelled_;
    std::function<void(std::uint64_t)> read_;
    ComponentPtr cipher_;
    ComponentPtr compressor_;
    Bytes buffer_;
    storage::OutputFolder target_;
    std::optional<storage::OutputFolder> recovered_;
    std::optional<storage::OutputFolder> failed_;
    std::exception_ptr disk_full_;
};

} // namespace velkarn::recovery
