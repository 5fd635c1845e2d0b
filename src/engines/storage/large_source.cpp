#include "engines/storage/large_source.h"

#include "base/bytes.h"

#include <xxhash.h>

namespace velkarn::storage {

void FrameSums::Add(std::size_t index, ByteView frame)
{
    const XXH128_hash_t hash = XXH3_128bits_withSeed(frame.data(), frame.size(), index);
    low_.fetch_add(hash.low64, std::memory_order_relaxed);
    high_.fetch_add(hash.high64, std::memory_order_relaxed);
}

void LargeSource::DigestAhead(const NextToDigest& next, BlockPool& blocks,
                              const std::atomic<bool>& stopping) noexcept
{
    struct Slot {
        std::shared_ptr<LargeSource> file;
        BlockPtr frame;
    };
    Slot slots[2];
    try {
        for (Slot& slot : slots)
            slot.frame = blocks.Take();
    } catch (...) {
        // Without room for its frames, a file's digest comes from the frames that are stored.
        for (std::shared_ptr<LargeSource> file; (file = next());) {
            file->ahead_whole_ = false;
            file->EndAhead();
        }
        return;
    }
    for (;;) {
        for (Slot& slot : slots) {
            if (!slot.file)
                slot.file = next();
            if (slot.file && !slot.file->ReadAhead(*slot.frame, stopping)) {
                slot.file->EndAhead();
                slot.file = nullptr;
            }
        }
        if (!slots[0].file && !slots[1].file) {
            if (!(slots[0].file = next()))
                break;
            continue;
        }
        if (slots[0].file && slots[1].file) {
            MD5UpdateTwo(slots[0].file->ahead_digest_, slots[0].frame->view(), slots[1].file->ahead_digest_,
                         slots[1].frame->view());
        }
        for (Slot& slot : slots) {
            if (!slot.file)
                continue;
            if (!slots[0].file || !slots[1].file)
                MD5Update(slot.file->ahead_digest_, slot.frame->view());
            slot.file->ahead_sums_.Add(slot.file->ahead_index_++, slot.frame->view());
        }
    }
    for (Slot& slot : slots)
        slot.frame->Cut(0);
}

bool LargeSource::ReadAhead(Block& frame, const std::atomic<bool>& stopping) noexcept
{
    if (ahead_index_ == frame_count_)
        return false;
    if (stopping || abandoned_) {
        ahead_whole_ = false;
        return false;
    }
    try {
        frame.Cut(0);
        source.ReadFrame(ahead_index_, frame);
        return true;
    } catch (...) {
        ahead_whole_ = false; // the frames meet the same failure, or the file is read again
        return false;
    }
}

void LargeSource::EndAhead() noexcept
{
    {
        const std::lock_guard lock(mutex_);
        if (ahead_whole_)
            ahead_ = MD5Final(ahead_digest_);
        ahead_done_ = true;
    }
    Wipe(&ahead_digest_, sizeof ahead_digest_);
    ahead_done_changed_.notify_all();
}

void LargeSource::Digest(std::size_t index, BlockPtr plain)
{
    if (digesting == Digesting::Ahead) {
        frame_sums_.Add(index, plain->view());
        return;
    }
    std::unique_lock lock(mutex_);
    waiting_.emplace(index, std::move(plain));
    if (in_order_busy_)
        return;
    in_order_busy_ = true;
    while (!waiting_.empty() && waiting_.begin()->first == digested_) {
        const BlockPtr frame = std::move(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        lock.unlock();
        MD5Update(in_order_, frame->view());
        lock.lock();
        ++digested_;
    }
    in_order_busy_ = false;
}

std::optional<format8::Digest> LargeSource::FinishDigest()
{
    std::unique_lock lock(mutex_);
    if (digesting == Digesting::FromFrames)
        return MD5Final(in_order_);
    ahead_done_changed_.wait(lock, [&] { return ahead_done_; });
    if (!ahead_ || ahead_sums_ != frame_sums_)
        return std::nullopt;
    return ahead_;
}

} // namespace velkarn::storage
