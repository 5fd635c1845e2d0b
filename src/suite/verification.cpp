#include "suite/verification.h"

#include "platform/file_io.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <xxhash.h>

namespace velkarn {
namespace {

constexpr std::uint64_t kBlockSize = 64 * 1024;
constexpr std::uint64_t kLeastDataForProgress = 16 * 1024;

class VerificationProgress {
public:
    VerificationProgress(const ProgressCallback& callback, const xstring& text, std::uint64_t total)
        : callback_(total >= kLeastDataForProgress ? callback : nullptr), text_(text), total_(total)
    {
        Report();
    }

    void Advance(std::size_t bytes)
    {
        done_ += bytes;
        const int before = stage_;
        while (stage_ < kProgressDone && done_ >= Threshold(stage_ + 1))
            ++stage_;
        if (stage_ != before)
            Report();
    }

private:
    std::uint64_t Threshold(int stage) const
    {
        return total_ / kProgressDone * stage + total_ % kProgressDone * stage / kProgressDone;
    }

    void Report() const
    {
        if (callback_ && !callback_(text_, stage_, kNoSecondBar))
            throw user_abort();
    }

    ProgressCallback callback_;
    xstring text_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int stage_ = 0;
};

constexpr unsigned kMostCheckingThreads = 8;

xfile OpenToVerify(const xstring& path)
{
    return xfile(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite);
}

/// The hash of a chunk so far, with the next piece.
std::uint64_t QuickHash(std::uint64_t hash, ByteView piece)
{
    return XXH3_64bits_withSeed(piece.data(), piece.size(), hash);
}

bool Describes(const ReadBackArea* area, const xfile& file, const STORAGE_VERIFICATION_DESCRIPTOR& segment)
{
    if (!area || area->size == 0 || area->offset != segment.DataOffset || area->size != segment.DataSize ||
        area->chunks.size() != (area->size + ReadBackArea::kChunkSize - 1) / ReadBackArea::kChunkSize)
        return false;
    const auto status = platform::Stat(file.descriptor());
    return status && status->id == area->file;
}

/// Reads the whole area again, on several threads, as the chunks' hashes need no order. Only the caller's
/// thread tells `hashed` how much has been read, so that progress and its cancel stay on that thread.
bool StillHolds(const xfile& file, const ReadBackArea& area, const std::function<void(std::size_t)>& hashed)
{
    std::atomic<std::size_t> next = 0;
    std::atomic<std::uint64_t> read = 0;
    std::uint64_t reported = 0;
    std::atomic<bool> differs = false;
    std::mutex mutex;
    std::exception_ptr failure;
    const auto report = [&] {
        const std::uint64_t now = read.load();
        hashed(static_cast<std::size_t>(now - reported));
        reported = now;
    };
    const auto check = [&](bool reports) {
        try {
            Bytes buffer(std::min(area.size, ReadBackArea::kPieceSize));
            for (std::size_t index; !differs && (index = next++) < area.chunks.size();) {
                const std::uint64_t start = index * ReadBackArea::kChunkSize;
                const std::uint64_t end = std::min(area.size, start + ReadBackArea::kChunkSize);
                std::uint64_t hash = 0;
                for (std::uint64_t at = start; at < end; at += buffer.size()) {
                    const auto piece = MutableBytes(buffer).first(std::min(end - at, buffer.size()));
                    file.read_at(area.offset + at, piece.data(), piece.size());
                    hash = QuickHash(hash, piece);
                    read += piece.size();
                    if (reports)
                        report();
                }
                if (hash != area.chunks[index])
                    differs = true;
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
            differs = true;
        }
    };
    {
        const unsigned helpers = std::min<std::size_t>(
            {std::max(std::thread::hardware_concurrency(), 1U), kMostCheckingThreads, area.chunks.size()});
        std::vector<std::jthread> threads;
        for (unsigned count = 1; count < helpers; ++count) {
            try {
                threads.emplace_back(check, false);
            } catch (const std::system_error&) {
                break; // the caller's thread does the rest
            }
        }
        check(true);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!differs)
        report();
    return !differs;
}

} // namespace

void ReadBackArea::AddToChunks(ByteView piece)
{
    if (size % kChunkSize == 0)
        chunks.push_back(0);
    chunks.back() = QuickHash(chunks.back(), piece);
    size += piece.size();
}

bool HashFileArea(const xfile& file, std::uint64_t offset, std::uint64_t size, const md5_digest& expected,
                  const std::function<void(std::size_t)>& hashed)
{
    if (size == 0)
        return true;
    Bytes buffer(std::min(size, kBlockSize));
    md5_context context;
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t count = std::min(size - done, kBlockSize);
        file.read_at(offset + done, buffer.data(), count);
        MD5Update(context, ByteView(buffer).first(count));
        done += count;
        if (hashed)
            hashed(count);
    }
    return MD5Verify(context, expected);
}

void VerifyStorageAreas(const xfile& file, const VerificationDescriptors& segments,
                        const ProgressCallback& progress, const ReadBackArea* read_back)
{
    std::uint64_t total = 0;
    for (const auto& segment : segments)
        total += segment.DataSize;
    VerificationProgress meter(progress, file.get_name(), total);
    const auto advance = [&](std::size_t bytes) { meter.Advance(bytes); };
    const auto* read_segment =
        !segments.empty() && Describes(read_back, file, segments.back()) ? &segments.back() : nullptr;

    for (const auto& segment : segments) {
        if (!HashFileArea(file, segment.HeaderOffset, segment.HeaderSize, segment.HeaderDigest))
            throw velkarn_error("ERR.HEADER_CORRUPTED");
        if (&segment == read_segment) {
            if (!MD5Verify(read_back->digest, segment.DataDigest) || !StillHolds(file, *read_back, advance))
                throw velkarn_error("ERR.DATA_AREA_CORRUPTED");
        } else if (!HashFileArea(file, segment.DataOffset, segment.DataSize, segment.DataDigest, advance)) {
            throw velkarn_error("ERR.DATA_AREA_CORRUPTED");
        }
        if (!HashFileArea(file, segment.AgentDataOffset, segment.AgentDataSize, segment.AgentDataDigest))
            throw velkarn_error("ERR.AGENT_DATA_CORRUPTED");
        if (!HashFileArea(file, segment.DirectoryOffset, segment.DirectorySize, segment.DirectoryDigest))
            throw velkarn_error("ERR.DIRECTORY_CORRUPTED");
        if (segment.HeaderCopyOffset &&
            !HashFileArea(file, segment.HeaderCopyOffset, segment.HeaderSize, segment.HeaderDigest))
            throw velkarn_error("ERR.HEADER_COPY_CORRUPTED");
    }
}

void VerifyStorageFile(const xstring& path, const ProgressCallback& progress, const ReadBackArea* read_back)
{
    const xfile file = OpenToVerify(path);
    VerifyStorageAreas(file, ReadVerificationDescriptors(file), progress, read_back);
}

} // namespace velkarn
