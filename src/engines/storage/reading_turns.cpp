#include "engines/storage/reading_turns.h"

#include "platform/process.h"

#include <climits>

namespace velkarn::storage {
namespace {

// Threads that read batches of small files at the same time while the files are found in memory. More of
// them mostly wait for one another in the kernel, for the table of descriptors; the other threads encode
// meanwhile. Where reading waits for a disk, every thread reads, so that the disk has many requests at once.
constexpr unsigned kMaxReaders = 4;
constexpr unsigned kAnyNumber = UINT_MAX;
// A batch whose reading waited this often, once for so many files or more, was read from a disk.
constexpr std::size_t kFilesPerWaitOnADisk = 8;

} // namespace

ReadingTurns::ReadingTurns() : limit_(kMaxReaders) {}

ReadingTurns::Turn::Turn(ReadingTurns& turns) : turns_(turns)
{
    std::unique_lock lock(turns_.mutex_);
    turns_.turn_ended_.wait(lock, [&] { return turns_.reading_ < turns_.limit_; });
    ++turns_.reading_;
    waits_ = platform::CountThreadWaits();
}

ReadingTurns::Turn::~Turn()
{
    {
        const std::lock_guard lock(turns_.mutex_);
        --turns_.reading_;
    }
    turns_.turn_ended_.notify_one();
}

void ReadingTurns::Turn::Read(std::size_t files)
{
    const bool from_a_disk = (platform::CountThreadWaits() - waits_) * kFilesPerWaitOnADisk >= files;
    const unsigned limit = from_a_disk ? kAnyNumber : kMaxReaders;
    {
        const std::lock_guard lock(turns_.mutex_);
        if (turns_.limit_ == limit)
            return;
        turns_.limit_ = limit;
    }
    turns_.turn_ended_.notify_all();
}

} // namespace velkarn::storage
