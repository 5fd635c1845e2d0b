#pragma once

#include "engines/storage/destination.h"
#include "engines/storage/extraction.h"

#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <thread>

namespace velkarn::storage {

using FolderPtr = std::shared_ptr<const OutputFolder>;

/// A file that waits under a name of ours to replace another. It is removed with this unless it has been
/// taken to be put in place, so that no run that ends early leaves it behind.
class ParkedFile {
public:
    ParkedFile() = default;
    ParkedFile(FolderPtr folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
    ParkedFile(ParkedFile&& other) noexcept
        : folder_(std::move(other.folder_)), name_(std::exchange(other.name_, {}))
    {}
    ParkedFile& operator=(ParkedFile&& other) noexcept
    {
        if (this != &other) {
            Remove();
            folder_ = std::move(other.folder_);
            name_ = std::exchange(other.name_, {});
        }
        return *this;
    }
    ~ParkedFile() { Remove(); }

    bool empty() const { return name_.empty(); }
    std::string Take() { return std::exchange(name_, {}); }

private:
    void Remove() noexcept
    {
        if (!name_.empty())
            folder_->RemoveTemporary(std::exchange(name_, {}));
    }

    FolderPtr folder_;
    std::string name_;
};

/// What the report is to say of a file, once the files that replace others have their names.
struct Outcome {
    FolderPtr folder;
    const Output* output;
    std::exception_ptr failure;
    ParkedFile parked;
};

/// Gives the files that wait to replace others their names, a batch at a time, on threads of its own while
/// the extraction goes on. The file systems of a batch are synced before any of it is named, so that each
/// file that is replaced stays until its successor is on disk. Outcomes come back in the order in which they
/// came. One thread uses it.
class Replacements {
public:
    struct Batch {
        std::vector<Outcome> outcomes;
        /// Set when the batch, or one before it, could not be synced; then none of it has its name.
        std::exception_ptr failure;
    };

    Replacements();
    /// Waits for the sync under way, if any, and removes the files that still wait.
    ~Replacements();
    Replacements(const Replacements&) = delete;
    Replacements& operator=(const Replacements&) = delete;

    /// Nothing is held: an outcome without a file that waits may then be reported at once.
    bool empty() const;
    std::size_t size() const;
    /// At most the number of folders that the outcomes held keep open.
    std::size_t folders() const;
    void Add(Outcome outcome);
    /// The oldest batch, once it is in place; nothing while it is not, unless `wait`, and nothing when none
    /// is held. With `wait`, what is held is put in place without waiting for more.
    std::optional<Batch> NextDone(bool wait);

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Open, Taken, Done };
    struct Held {
        Batch batch;
        std::size_t parked = 0;
        std::size_t folders = 0;
        Clock::time_point first_parked;
        State state = State::Open;
    };

    void Run();
    /// Waits for the batch that is to be put in place next; none once stopping. `lock` holds `mutex_`.
    Held* Due(std::unique_lock<std::mutex>& lock);
    /// Syncs the file systems of the files that wait, or sets the batch's failure.
    void Sync(Batch& batch) const;
    void PutInPlace(Batch& batch) const;

    mutable std::mutex mutex_;
    std::condition_variable due_, done_;
    std::deque<Held> held_; ///< Only the last one may be open.
    std::size_t size_ = 0;
    std::size_t folders_ = 0;
    bool hurry_ = false;
    std::atomic<bool> stopping_ = false;
    std::size_t files_per_hand_over_ = 1;
    class Freeing;
    std::unique_ptr<Freeing> freeing_;
    std::thread thread_;
    bool without_thread_ = false; ///< It could not be started: batches are put in place when waited for.
};

} // namespace velkarn::storage
