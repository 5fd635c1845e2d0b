#include "engines/storage/area_reader.h"

#include "platform/file_io.h"

#include <system_error>

namespace velkarn::storage {

AreaReader::AreaReader(int file, std::uint64_t offset) : file_(file), written_(offset)
{
    area_.offset = offset;
}

void AreaReader::Written(std::uint64_t end) noexcept
{
    {
        const std::lock_guard lock(mutex_);
        if (stopped_ || end <= written_)
            return;
        written_ = end;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&AreaReader::Run, this);
            } catch (const std::system_error&) {
                stopped_ = true;
                return;
            }
        }
    }
    changed_.notify_one();
}

void AreaReader::Stop() noexcept
{
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
    digest_lane_.Reset();
}

std::optional<ReadBackArea> AreaReader::Finish(std::uint64_t end, const platform::FileId& file)
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
    bool digested = true;
    try {
        digest_lane_.Wait();
    } catch (...) {
        digested = false;
    }
    const std::lock_guard lock(mutex_);
    if (!digested || stopped_ || written_ != end || area_.offset + area_.size != end || area_.size == 0)
        return std::nullopt;
    stopped_ = true;
    area_.file = file;
    return std::move(area_);
}

bool AreaReader::Next(std::uint64_t& offset, std::uint64_t& size)
{
    std::unique_lock lock(mutex_);
    offset = area_.offset + area_.size;
    changed_.wait(lock,
                  [&] { return stopped_ || finishing_ || written_ - offset >= ReadBackArea::kPieceSize; });
    size = std::min(written_ - offset, ReadBackArea::kPieceSize);
    return !stopped_ && size > 0;
}

/// A failure only costs the verification a second pass over the area.
void AreaReader::Run() noexcept
{
    try {
        for (std::uint64_t offset, size; Next(offset, size);) {
            const BlockPtr buffer = pieces_.Take();
            const auto piece = buffer->Reset(size);
            const auto read = platform::ReadAt(file_, piece.data(), piece.size(), offset);
            if (!read || *read != size)
                break;
            digest_lane_.Post([this, buffer] { area_.AddToDigest(buffer->view()); }, size);
            area_.AddToChunks(piece);
        }
    } catch (...) {
    }
    const std::lock_guard lock(mutex_);
    if (!finishing_ || area_.offset + area_.size != written_)
        stopped_ = true;
}

} // namespace velkarn::storage
