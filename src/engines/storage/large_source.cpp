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

void LargeSource::DigestAhead(BlockPool& blocks, const std::atomic<bool>& stopping) noexcept
{
    md5_context digest;
    bool whole = true;
    BlockPtr buffer;
    try {
        buffer = blocks.Take();
        for (std::size_t index = 0; index < frame_count_; ++index) {
            if (stopping || abandoned_) {
                whole = false;
                break;
            }
            buffer->Cut(0);
            source.ReadFrame(index, *buffer);
            MD5Update(digest, buffer->view());
            ahead_sums_.Add(index, buffer->view());
        }
    } catch (...) {
        whole = false; // the frames meet the same failure, or the file is read again
    }
    if (buffer)
        buffer->Cut(0);
    {
        const std::lock_guard lock(mutex_);
        if (whole)
            ahead_ = MD5Final(digest);
        ahead_done_ = true;
    }
    Wipe(&digest, sizeof digest);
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
