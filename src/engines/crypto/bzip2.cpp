#include "base/error.h"
#include "engines/crypto/compressor_base.h"

#include <algorithm>
#include <bzlib.h>

namespace velkarn::crypto {
namespace {

// The library counts its input in 32 bits.
constexpr std::size_t kLargestInput = 1 << 30;

/// Each frame is a whole bzip2 stream.
class Bzip2 final : public Compressor {
public:
    using Compressor::Compressor;
    ~Bzip2() override { CloseFrame(); }

    // The bound that the library documents: one per cent and 600 bytes.
    std::size_t GetBound(std::size_t size) const override { return size + size / 100 + 601; }

private:
    enum class Frame { None, Encoding, Decoding };

    void Start() override
    {
        CloseFrame();
        if (compressing())
            OpenFrame(Frame::Encoding);
    }

    void Feed(ByteView bytes) override
    {
        for (std::size_t at = 0; at < bytes.size(); at += kLargestInput) {
            stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data() + at));
            stream_.avail_in = static_cast<unsigned>(std::min(bytes.size() - at, kLargestInput));
            while (stream_.avail_in > 0) {
                if (compressing())
                    Step([&] { return BZ2_bzCompress(&stream_, BZ_RUN); });
                else
                    Decode();
            }
        }
    }

    void End() override
    {
        if (compressing()) {
            while (Step([&] { return BZ2_bzCompress(&stream_, BZ_FINISH); }) != BZ_STREAM_END) {
            }
            CloseFrame();
        } else if (frame_ != Frame::None) {
            ThrowDamaged();
        }
    }

    /// Runs until the frame ends or needs more input.
    void Decode()
    {
        if (frame_ == Frame::None)
            OpenFrame(Frame::Decoding);
        do {
            if (Step([&] { return BZ2_bzDecompress(&stream_); }) == BZ_STREAM_END)
                return CloseFrame();
        } while (stream_.avail_out == 0);
    }

    /// One call of the library, with its output passed on.
    template <class Call>
    int Step(Call call)
    {
        const auto scratch = Scratch();
        stream_.next_out = reinterpret_cast<char*>(scratch.data());
        stream_.avail_out = static_cast<unsigned>(scratch.size());
        const int result = call();
        if (result == BZ_MEM_ERROR)
            throw std::bad_alloc();
        if (result < 0 && compressing())
            throw app_error(u"Compression failed: BZip2 error %d.", result);
        if (result < 0)
            ThrowDamaged();
        Emit(scratch.first(scratch.size() - stream_.avail_out));
        return result;
    }

    void OpenFrame(Frame frame)
    {
        // The format cannot store, so level 0 is its smallest block size.
        const int block_size = std::max<int>(GetLevel(), 1);
        const int result = frame == Frame::Encoding ? BZ2_bzCompressInit(&stream_, block_size, 0, 0)
                                                    : BZ2_bzDecompressInit(&stream_, 0, 0);
        if (result != BZ_OK)
            throw std::bad_alloc();
        frame_ = frame;
        if (frame == Frame::Encoding)
            stream_.avail_in = 0;
    }

    void CloseFrame()
    {
        if (frame_ == Frame::Encoding)
            BZ2_bzCompressEnd(&stream_);
        else if (frame_ == Frame::Decoding)
            BZ2_bzDecompressEnd(&stream_);
        frame_ = Frame::None;
    }

    bz_stream stream_{};
    Frame frame_ = Frame::None;
};

} // namespace

void RegisterBzip2()
{
    Register<Bzip2>({class_id::kBzip2, ComponentKind::Compressor, u"BZip2"});
}

} // namespace velkarn::crypto
