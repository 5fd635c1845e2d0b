#include "engines/storage/replacements.h"

#include "base/check.h"
#include "platform/process.h"

#include <algorithm>
#include <map>

namespace velkarn::storage {
namespace {

// A batch is synced once its first file has waited this long, and sooner only when the extraction waits for
// it. Each sync writes out all that the file system holds, for everyone, and costs about as much for a few
// files as for thousands; the last batch is what the run waits for at its end.
constexpr std::chrono::milliseconds kLongestWait{50};
// The names of one folder are given by one thread, in the batch's order: the kernel changes a folder one name
// at a time, so more threads there only spin on its lock. Folders get threads of their own, up to this many:
// a file that waited in a folder of ours moves to another folder, and such moves take turns for one lock of
// the whole file system, on which more threads would only spin.
constexpr unsigned kPuttingThreads = 4;
// A file that a name replaced is freed on other threads, so that its freeing holds up no name: where the file
// system discards freed blocks at once, that waits for the device, which serves many such waits at a time.
constexpr unsigned kFreeingThreads = 16;
// The replaced files that are held open take this share of the descriptors, as the folders held with them
// take theirs: half of it on the threads that give the names, which hand them over a group at a time, and
// half waiting to be freed. Beyond that, the thread that gives the names frees its replaced files itself.
constexpr std::size_t kShareOfDescriptorsForReplaced = 4;
constexpr std::size_t kMostFilesPerHandOver = 64;
constexpr std::size_t kMostWaitingFiles = 64 * kMostFilesPerHandOver;

} // namespace

/// Closes the files that names replaced, on threads that it starts while it falls behind, so that the names
/// of the next batch need not wait for the last batch's files to be freed. Threads may share one; it is done
/// once it is gone.
class Replacements::Freeing {
public:
    explicit Freeing(std::size_t most_held) : most_held_(most_held) {}
    ~Freeing()
    {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ready_.notify_all();
        threads_.clear();
    }
    Freeing(const Freeing&) = delete;
    Freeing& operator=(const Freeing&) = delete;

    void HandOver(std::vector<platform::Descriptor>&& replaced)
    {
        if (replaced.empty())
            return;
        {
            const std::lock_guard lock(mutex_);
            if (held_ + replaced.size() <= most_held_) {
                if (idle_ == 0 && threads_.size() < kFreeingThreads) {
                    try {
                        threads_.emplace_back([this] { Run(); });
                    } catch (const std::system_error&) {
                        // Those that run do the rest, and the caller when none does.
                    }
                }
                if (!threads_.empty()) {
                    const std::size_t count = replaced.size();
                    waiting_.push_back(std::move(replaced));
                    held_ += count;
                    replaced.clear();
                }
            }
        }
        ready_.notify_one();
        replaced.clear();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [&] { return finished_ || !waiting_.empty(); });
            --idle_;
            if (waiting_.empty())
                return;
            std::vector<platform::Descriptor> replaced = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            const std::size_t count = replaced.size();
            replaced.clear();
            lock.lock();
            held_ -= count;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<platform::Descriptor>> waiting_;
    const std::size_t most_held_;
    std::size_t held_ = 0; ///< Waiting or being freed.
    unsigned idle_ = 0;
    bool finished_ = false;
    std::vector<std::jthread> threads_; ///< Last, so that they end before what they use.
};

Replacements::Replacements()
{
    const std::size_t share = platform::DescriptorLimit() / kShareOfDescriptorsForReplaced;
    files_per_hand_over_ = std::clamp<std::size_t>(share / 2 / kPuttingThreads, 1, kMostFilesPerHandOver);
    freeing_ = std::make_unique<Freeing>(std::clamp<std::size_t>(share / 2, 1, kMostWaitingFiles));
}

Replacements::~Replacements()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    due_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool Replacements::empty() const
{
    const std::lock_guard lock(mutex_);
    return held_.empty();
}

std::size_t Replacements::size() const
{
    const std::lock_guard lock(mutex_);
    return size_;
}

std::size_t Replacements::folders() const
{
    const std::lock_guard lock(mutex_);
    return folders_;
}

void Replacements::Add(Outcome outcome)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (held_.empty() || held_.back().state != State::Open) {
            held_.emplace_back();
            wake = true;
        }
        Held& open = held_.back();
        if (!outcome.parked.empty() && open.parked++ == 0) {
            open.first_parked = Clock::now();
            wake = true;
        }
        if (open.batch.outcomes.empty() || open.batch.outcomes.back().folder != outcome.folder) {
            ++open.folders;
            ++folders_;
        }
        open.batch.outcomes.push_back(std::move(outcome));
        ++size_;
    }
    if (!thread_.joinable() && !without_thread_) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            without_thread_ = true;
        }
    }
    if (wake)
        due_.notify_one();
}

std::optional<Replacements::Batch> Replacements::NextDone(bool wait)
{
    std::unique_lock lock(mutex_);
    if (held_.empty())
        return std::nullopt;
    Held& front = held_.front();
    if (wait && front.state != State::Done) {
        if (without_thread_) {
            // Then there is only one, which is open.
            front.state = State::Taken;
            lock.unlock();
            Sync(front.batch);
            if (!front.batch.failure)
                PutInPlace(front.batch);
            lock.lock();
            front.state = State::Done;
        } else {
            hurry_ = true;
            due_.notify_one();
            done_.wait(lock, [&] { return front.state == State::Done; });
        }
    }
    if (front.state != State::Done)
        return std::nullopt;
    Batch batch = std::move(front.batch);
    size_ -= batch.outcomes.size();
    folders_ -= front.folders;
    held_.pop_front();
    return batch;
}

/// The names of a batch are given on a thread of their own, while the next batch is synced here.
void Replacements::Run()
{
    std::jthread naming;
    const auto name = [this](Held& held) {
        PutInPlace(held.batch);
        const std::lock_guard lock(mutex_);
        held.state = State::Done;
        done_.notify_one();
    };
    // A sync that fails may have lost writes that the next one finds clean, so no later batch is trusted.
    std::exception_ptr failed;
    std::unique_lock lock(mutex_);
    while (Held* const due = Due(lock)) {
        due->state = State::Taken;
        hurry_ = false;
        lock.unlock();
        if (failed)
            due->batch.failure = failed;
        else
            Sync(due->batch);
        failed = due->batch.failure;
        // Batches are done in order.
        if (naming.joinable())
            naming.join();
        if (due->batch.failure) {
            lock.lock();
            due->state = State::Done;
            done_.notify_one();
            continue;
        }
        try {
            naming = std::jthread(name, std::ref(*due));
        } catch (const std::system_error&) {
            name(*due);
        }
        lock.lock();
    }
}

Replacements::Held* Replacements::Due(std::unique_lock<std::mutex>& lock)
{
    while (!stopping_) {
        if (held_.empty() || held_.back().state != State::Open) {
            due_.wait(lock);
            continue;
        }
        Held& open = held_.back();
        const Clock::time_point deadline = open.first_parked + kLongestWait;
        if (hurry_ || open.parked == 0 || Clock::now() >= deadline)
            return &open;
        due_.wait_until(lock, deadline);
    }
    return nullptr;
}

void Replacements::Sync(Batch& batch) const
{
    try {
        std::map<std::uint64_t, const OutputFolder*> file_systems;
        const OutputFolder* last = nullptr;
        for (const Outcome& outcome : batch.outcomes) {
            const OutputFolder* folder = outcome.folder.get();
            if (outcome.parked.empty() || folder == last)
                continue;
            last = folder;
            file_systems.try_emplace(Check(platform::Stat(folder->descriptor()), folder->path()).id.device,
                                     folder);
        }
        for (const auto& [device, folder] : file_systems)
            Check(platform::SyncFileSystem(folder->descriptor()), folder->path());
    } catch (...) {
        batch.failure = std::current_exception();
    }
}

void Replacements::PutInPlace(Batch& batch) const
{
    std::vector<Outcome>& outcomes = batch.outcomes;
    // The outcomes of each folder, which come one folder after another, where any of them waits for its name.
    std::vector<std::pair<std::size_t, std::size_t>> folders;
    for (std::size_t start = 0, end; start < outcomes.size(); start = end) {
        bool parked = false;
        for (end = start; end < outcomes.size() && outcomes[end].folder == outcomes[start].folder; ++end)
            parked = parked || !outcomes[end].parked.empty();
        if (parked)
            folders.emplace_back(start, end);
    }
    Freeing& freeing = *freeing_;
    const std::size_t per_hand_over = files_per_hand_over_;
    std::atomic<std::size_t> next = 0;
    const auto put_in_place = [&] {
        std::vector<platform::Descriptor> replaced;
        for (std::size_t folder; !stopping_ && (folder = next.fetch_add(1)) < folders.size();) {
            for (auto [index, end] = folders[folder]; index < end && !stopping_; ++index) {
                Outcome& outcome = outcomes[index];
                if (outcome.parked.empty())
                    continue;
                // So that a file that has its name is not reported as failed for want of memory.
                replaced.reserve(per_hand_over);
                try {
                    replaced.push_back(
                        outcome.folder->PutInPlace(outcome.parked.Take(), outcome.output->name));
                } catch (...) {
                    outcome.failure = std::current_exception();
                }
                if (replaced.size() == per_hand_over)
                    freeing.HandOver(std::move(replaced));
            }
            freeing.HandOver(std::move(replaced));
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned count = 1; count < kPuttingThreads && count < folders.size(); ++count) {
        try {
            helpers.emplace_back(put_in_place);
        } catch (const std::system_error&) {
            break; // this thread does the rest
        }
    }
    put_in_place();
}

} // namespace velkarn::storage
