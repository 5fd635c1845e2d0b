#include "suite/verification.h"

#include "suite/velkarn_error.h"

#include <algorithm>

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

xfile OpenToVerify(const xstring& path)
{
    return xfile(path, Access::Read, Disposition::OpenExisting, Share::ReadWrite);
}

} // namespace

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
                        const ProgressCallback& progress)
{
    std::uint64_t total = 0;
    for (const auto& segment : segments)
        total += segment.DataSize;
    VerificationProgress meter(progress, file.get_name(), total);
    const auto advance = [&](std::size_t bytes) { meter.Advance(bytes); };

    for (const auto& segment : segments) {
        if (!HashFileArea(file, segment.HeaderOffset, segment.HeaderSize, segment.HeaderDigest))
            throw velkarn_error("ERR.HEADER_CORRUPTED");
        if (!HashFileArea(file, segment.DataOffset, segment.DataSize, segment.DataDigest, advance))
            throw velkarn_error("ERR.DATA_AREA_CORRUPTED");
        if (!HashFileArea(file, segment.AgentDataOffset, segment.AgentDataSize, segment.AgentDataDigest))
            throw velkarn_error("ERR.AGENT_DATA_CORRUPTED");
        if (!HashFileArea(file, segment.DirectoryOffset, segment.DirectorySize, segment.DirectoryDigest))
            throw velkarn_error("ERR.DIRECTORY_CORRUPTED");
        if (segment.HeaderCopyOffset &&
            !HashFileArea(file, segment.HeaderCopyOffset, segment.HeaderSize, segment.HeaderDigest))
            throw velkarn_error("ERR.HEADER_COPY_CORRUPTED");
    }
}

void VerifyStorageFile(const xstring& path, const ProgressCallback& progress)
{
    const xfile file = OpenToVerify(path);
    VerifyStorageAreas(file, ReadVerificationDescriptors(file), progress);
}

} // namespace velkarn
