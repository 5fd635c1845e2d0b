#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace velkarn::storage {

/// Lets only a few threads at a time read, unless reading waits for a disk. Those that wait for their turn
/// sleep, rather than spin as a semaphore would.
class ReadingTurns {
public:
    class [[nodiscard]] Turn {
    public:
        explicit Turn(ReadingTurns& turns);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        /// Tells how reading these files went.
        void Read(std::size_t files);

    private:
        ReadingTurns& turns_;
        std::uint64_t waits_ = 0;
    };

    ReadingTurns();

private:
    std::mutex mutex_;
    std::condition_variable turn_ended_;
    unsigned reading_ = 0;
    unsigned limit_;
};

} // namespace velkarn::storage
