#include "engines/storage/content_reader.h"

#include "suite/velkarn_error.h"

namespace velkarn::storage {
namespace {

// Small enough to stay in the cache from the read through the tag to the cipher.
constexpr std::uint64_t kReadSize = 256 << 10;

ByteView ReadCiphertext(const StorageFile& file, const Content& content, std::uint64_t position,
                        std::uint64_t count, Codec& codec)
{
    const MutableBytes bytes =
        codec.ciphertext.Reset(std::min({count, kReadSize, content.stored_size - position}));
    if (!file.ReadAt(content.offset + position, bytes))
        ThrowDamagedContent();
    codec.tag().Update(bytes);
    return bytes;
}

void RequireTag(const Content& content, Codec& codec)
{
    if (!SameBytes(codec.FinishTag(), content.tag))
        ThrowDamagedContent();
}

class FileReader final : public IFileReader {
public:
    FileReader(const std::shared_ptr<const StorageFile>& file, const Content& content)
        : file_(file), content_(content), codec_(file->keys())
    {
        if (!content_.sparse())
            content_.runs = {{0, content_.size}};
    }

    void Read(MutableBytes buffer) override
    {
        const std::shared_ptr<const StorageFile> file = file_.lock();
        if (!file)
            throw velkarn_error("STORAGE.ERR_NOT_OPEN");
        if (buffer.size() > content_.size - position_)
            throw win_error(ErrorCode::HandleEof);
        if (std::exchange(failed_, true))
            ThrowDamagedContent();
        if (!frames_) {
            if (content_.frames.size() > 1)
                CheckContent(*file, content_, codec_);
            frames_.emplace(*file, content_, codec_);
        }
        while (!buffer.empty()) {
            const std::size_t count = ReadSome(buffer);
            buffer = buffer.subspan(count);
            position_ += count;
        }
        failed_ = false;
    }

private:
    /// Up to the end of the hole, run or frame at hand.
    std::size_t ReadSome(MutableBytes buffer)
    {
        const auto& runs = content_.runs;
        while (run_ < runs.size() && position_ >= runs[run_].offset + runs[run_].size)
            ++run_;
        const platform::Extent run = run_ < runs.size() ? runs[run_] : platform::Extent{content_.size, 0};
        if (position_ < run.offset) {
            const std::size_t count = std::min(buffer.size(), run.offset - position_);
            std::fill_n(buffer.begin(), count, 0);
            return count;
        }
        if (unread_.empty()) {
            frames_->Next(codec_.frame);
            codec_.ExpandFrame(codec_.frame.view(), content_.PlainFrameSize(next_frame_++), codec_.plain);
            unread_ = codec_.plain.view();
        }
        const std::size_t count =
            std::min({buffer.size(), unread_.size(), run.offset + run.size - position_});
        std::memcpy(buffer.data(), unread_.data(), count);
        unread_ = unread_.subspan(count);
        return count;
    }

    std::weak_ptr<const StorageFile> file_;
    Content content_;
    Codec codec_;
    std::optional<FrameReader> frames_;
    std::uint64_t position_ = 0;
    std::size_t run_ = 0;
    std::size_t next_frame_ = 0;
    ByteView unread_;
    bool failed_ = false;
};

} // namespace

FrameReader::FrameReader(const StorageFile& file, const Content& content, Codec& codec)
    : file_(file), content_(content), codec_(codec), sink_([this](ByteView bytes) { output_->Write(bytes); })
{
    codec_.StartDecrypting(content_, sink_);
}

void FrameReader::Next(Block& frame)
{
    const std::size_t size = content_.frames.at(next_frame_++);
    const bool last = next_frame_ == content_.frames.size();
    output_ = &frame;
    frame.Cut(0);
    frame.Write(carried_);
    // A padded mode holds a block back, so a little more is read than the frame needs.
    const std::size_t wanted = size + 2 * content_.iv.size();
    while (position_ < content_.stored_size && (last || frame.size() < size))
        Decrypt(last ? kReadSize : wanted - frame.size());
    if (last || frame.size() < size)
        Finish();
    if (frame.size() < size)
        ThrowDamagedContent();
    const ByteView surplus = frame.view().subspan(size);
    carried_.assign(surplus.begin(), surplus.end());
    frame.Cut(size);
}

void FrameReader::Decrypt(std::uint64_t count)
{
    const ByteView ciphertext = ReadCiphertext(file_, content_, position_, count, codec_);
    position_ += ciphertext.size();
    codec_.cipher().Write(ciphertext);
}

/// The tag comes before the padding is looked at. A tiny last frame brings this about one frame early.
void FrameReader::Finish()
{
    if (std::exchange(finished_, true))
        return;
    RequireTag(content_, codec_);
    codec_.cipher().Done();
}

ByteView ReadSmallContent(const StorageFile& file, const Content& content, Codec& codec)
{
    FrameReader(file, content, codec).Next(codec.frame);
    codec.ExpandFrame(codec.frame.view(), content.PlainFrameSize(0), codec.plain);
    return codec.plain.view();
}

ByteView DecodeSmallContent(const Content& content, ByteView ciphertext, Codec& codec)
{
    if (ciphertext.size() != content.stored_size || content.frames.size() != 1)
        ThrowDamagedContent();
    codec.StartTag(content);
    codec.tag().Update(ciphertext);
    RequireTag(content, codec);

    FunctionSink sink([&](ByteView bytes) { codec.frame.Write(bytes); });
    codec.frame.Cut(0);
    codec.StartDeciphering(content, sink);
    codec.cipher().Write(ciphertext);
    codec.cipher().Done();
    if (codec.frame.size() < content.frames.front())
        ThrowDamagedContent();
    codec.frame.Cut(content.frames.front());
    codec.ExpandFrame(codec.frame.view(), content.PlainFrameSize(0), codec.plain);
    return codec.plain.view();
}

void CheckContent(const StorageFile& file, const Content& content, Codec& codec,
                  const std::function<void(ByteView)>& on_ciphertext)
{
    codec.StartTag(content);
    for (std::uint64_t position = 0; position < content.stored_size;) {
        const ByteView ciphertext = ReadCiphertext(file, content, position, kReadSize, codec);
        position += ciphertext.size();
        if (on_ciphertext)
            on_ciphertext(ciphertext);
    }
    RequireTag(content, codec);
}

std::unique_ptr<IFileReader> CreateFileReader(const std::shared_ptr<const StorageFile>& file,
                                              const Content& content)
{
    return std::make_unique<FileReader>(file, content);
}

} // namespace velkarn::storage
