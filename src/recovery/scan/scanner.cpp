#include "recovery/scan/scanner.h"

#include "recovery/scan/file_recovery.h"
#include "recovery/scan/header_probe.h"

#include <algorithm>
#include <deque>
#include <future>

namespace velkarn::recovery {
namespace {

constexpr std::size_t kWindowSize = 2 << 20;
constexpr unsigned kMostProbes = 8;

/// Searches the windows of the file on all cores, a few ahead of the caller, who gets them in order.
class WindowSearch {
public:
    WindowSearch(const DamagedFile& file, const CipherSettings& cipher, ByteView key) : size_(file.size())
    {
        // A probe that would never get a window of its own only costs its key schedule and its buffer.
        const std::uint64_t windows = std::max<std::uint64_t>((size_ + kWindowSize - 1) / kWindowSize, 1);
        const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(
            std::clamp(std::thread::hardware_concurrency(), 1u, kMostProbes), windows));
        probes_.reserve(count);
        for (unsigned i = count; i > 0; --i)
            probes_.emplace_back(file, cipher, key);
    }

    /// What the next window holds; nothing after the last.
    std::optional<std::vector<FoundFile>> Next()
    {
        for (; pending_.size() < probes_.size() && started_ * kWindowSize < size_; ++started_)
            pending_.push_back(std::async(std::launch::async, &HeaderProbe::Search,
                                          &probes_[started_ % probes_.size()], started_ * kWindowSize,
                                          kWindowSize));
        if (pending_.empty())
            return std::nullopt;
        auto files = pending_.front().get();
        pending_.pop_front();
        return files;
    }

    /// The end of the last window that Next gave.
    std::uint64_t position() const { return std::min(size_, (started_ - pending_.size()) * kWindowSize); }

private:
    std::uint64_t size_;
    std::uint64_t started_ = 0;
    std::vector<HeaderProbe> probes_;
    // Last, so that the searches end before their probes go.
    std::deque<std::future<std::vector<FoundFile>>> pending_;
};

} // namespace

void CScanner::run()
{
    const DamagedFile file(job_.damaged_file);
    size_ = file.size();
    WindowSearch search(file, job_.algorithms.cipher, job_.key);
    FileRecovery recovery(
        file, job_, [this] { return stop_requested(); }, [this](std::uint64_t bytes) { read_ += bytes; });

    std::uint64_t end_of_last_header = 0;
    while (const auto files = search.Next()) {
        for (const FoundFile& found : *files) {
            if (stop_requested())
                return;
            if (found.header_offset < end_of_last_header)
                continue;
            end_of_last_header = found.header_offset + found.header_size;
            ++found_;
            if (recovery.RecoverFile(found))
                ++recovered_;
            versioned_ = recovery.versioned_paths();
            // What lies after the file that did not fit is not read, and so not counted.
            if (recovery.disk_full()) {
                disk_full_file_ = recovery.disk_full_path();
                disk_full_ = true;
                recovery.RethrowDiskFull();
            }
        }
        if (stop_requested())
            return;
        position_ = search.position();
    }
}

} // namespace velkarn::recovery
