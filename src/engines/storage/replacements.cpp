#include "engines/storage/replacements.h"

#include "base/check.h"

#include <map>

namespace velkarn::storage {
namespace {

// A batch is synced once its first file has waited this long, and sooner only when the extraction waits for
// it. Each sync writes out all that the file system holds, for everyone, and costs about as much for a few
// files as for thousands; the last batch is what the run waits for at its end.
constexpr std::chrono::milliseconds kLongestWait{50};
// Names that go into one folder take turns for its lock in the kernel, and a few threads keep it busy.
constexpr unsigned kPuttingThreads = 3;
// A thread is worth starting for this many files.
constexpr std::size_t kFilesPerPuttingThread = 64;

} // namespace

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
    held_.pop_front();
    return batch;
}

void Replacements::Run()
{
    std::unique_lock lock(mutex_);
    while (Held* const due = Due(lock)) {
        due->state = State::Taken;
        hurry_ = false;
        lock.unlock();
        PutInPlace(due->batch);
        lock.lock();
        due->state = State::Done;
        done_.notify_one();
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

void Replacements::PutInPlace(Batch& batch) const
{
    std::vector<Outcome>& outcomes = batch.outcomes;
    std::size_t parked = 0;
    try {
        std::map<std::uint64_t, const OutputFolder*> file_systems;
        const OutputFolder* last = nullptr;
        for (const Outcome& outcome : outcomes) {
            const OutputFolder* folder = outcome.folder.get();
            if (outcome.parked.empty())
                continue;
            ++parked;
            if (folder == last)
                continue;
            last = folder;
            file_systems.try_emplace(Check(platform::Stat(folder->descriptor()), folder->path()).id.device,
                                     folder);
        }
        for (const auto& [device, folder] : file_systems)
            Check(platform::SyncFileSystem(folder->descriptor()), folder->path());
    } catch (...) {
        batch.failure = std::current_exception();
        return;
    }

    std::atomic<std::size_t> next = 0;
    const auto put_in_place = [&] {
        for (std::size_t index; !stopping_ && (index = next++) < outcomes.size();) {
            Outcome& outcome = outcomes[index];
            try {
                if (!outcome.parked.empty())
                    outcome.folder->PutInPlace(outcome.parked.Take(), outcome.output->name);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned count = 1; count < kPuttingThreads && count * kFilesPerPuttingThread < parked; ++count) {
        try {
            helpers.emplace_back(put_in_place);
        } catch (const std::system_error&) {
            break; // this thread does the rest
        }
    }
    put_in_place();
}

} // namespace velkarn::storage
