#pragma once

#include "base/thread.h"
#include "components/algorithms.h"

#include <atomic>

namespace velkarn::recovery {

struct ScanJob {
    xstring damaged_file;
    xstring target_folder;
    Algorithms algorithms;
    SecretBytes key;
};

/// The work is searching the file once and reading the data of the files found, which is at most the file
/// again. So the part done grows also while the last file, found at the very end, is written out.
struct ScanProgress {
    std::uint64_t done = 0;  ///< Bytes searched, and bytes of found files read.
    std::uint64_t total = 0; ///< Twice the file's size.
    std::uint32_t found = 0;
    std::uint32_t recovered = 0;
    std::uint32_t versioned_paths = 0; ///< Paths found more than once.
    bool disk_full = false;            ///< The scan stopped there.
};

/// Recovers files without trusting any directory: it looks for the encrypted header that follows each file's
/// data, and writes that data out below the target folder. Once it has ended, `rethrow_error` tells of a
/// failure that concerned more than one file.
class CScanner final : public thread {
public:
    explicit CScanner(ScanJob job) : job_(std::move(job)) {}
    ~CScanner() override { stop(); }

    /// From any thread.
    ScanProgress progress() const
    {
        return {position_ + read_, 2 * size_, found_, recovered_, versioned_, disk_full_};
    }

    /// The file that did not fit on the target's disk. Only once the scan has ended.
    const xstring& disk_full_file() const { return disk_full_file_; }

private:
    void run() override;

    const ScanJob job_;
    std::atomic<std::uint64_t> position_ = 0;
    std::atomic<std::uint64_t> size_ = 0;
    std::atomic<std::uint64_t> read_ = 0;
    std::atomic<std::uint32_t> found_ = 0;
    std::atomic<std::uint32_t> recovered_ = 0;
    std::atomic<std::uint32_t> versioned_ = 0;
    std::atomic<bool> disk_full_ = false;
    xstring disk_full_file_;
};

} // namespace velkarn::recovery
