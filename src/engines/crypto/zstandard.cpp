#include "base/error.h"
#include "engines/crypto/compressor_base.h"

#include <algorithm>
#include <zstd.h>

namespace velkarn::crypto {
namespace {

// By our level. Level 0 never reaches the library.
constexpr int kLibraryLevels[compression_level::kBest + 1] = {0, -5, -2, -1, 1, 2, 3, 6, 9, 13};

// No level of ours needs more, and a crafted frame must not make us allocate it.
constexpr int kLargestWindowLog = 25;

// RFC 8878: the magic number, a descriptor with no optional fields, and a window of 128 KiB.
constexpr std::uint8_t kStoredFrameHeader[] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x38};
constexpr std::size_t kLargestBlock = 128 * 1024;

// What one worker takes of a frame shared out among threads: the least that the library accepts.
constexpr std::size_t kWorkerJobSize = 512 * 1024;

struct FreeContext {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

std::size_t Checked(std::size_t result)
{
    if (ZSTD_isError(result))
        throw app_error(u"Compression failed: %s.", xstring(ZSTD_getErrorName(result)));
    return result;
}

class Zstandard final : public Compressor {
public:
    using Compressor::Compressor;

    std::size_t GetBound(std::size_t size) const override { return ZSTD_compressBound(size); }

    void SetWorkers(unsigned count) override { workers_ = count; }

    std::size_t Compress(ByteView input, MutableBytes output) override
    {
        if (GetLevel() == compression_level::kStore)
            return Compressor::Compress(input, output);
        return Checked(
            ZSTD_compress2(FreshEncoder(), output.data(), output.size(), input.data(), input.size()));
    }

    std::size_t Decompress(ByteView input, MutableBytes output) override
    {
        const std::size_t size =
            ZSTD_decompressDCtx(FreshDecoder(), output.data(), output.size(), input.data(), input.size());
        if (ZSTD_isError(size))
            ThrowDamaged();
        return size;
    }

private:
    void Start() override
    {
        inside_frame_ = false;
        storing_ = compressing() && GetLevel() == compression_level::kStore;
        if (!compressing())
            FreshDecoder();
        else if (!storing_)
            FreshEncoder();
    }

    void Feed(ByteView bytes) override
    {
        if (storing_)
            Store(bytes);
        else if (compressing())
            Encode(bytes, ZSTD_e_continue);
        else
            Decode(bytes);
    }

    void End() override
    {
        if (storing_)
            EmitRawBlock({}, true);
        else if (compressing())
            Encode({}, ZSTD_e_end);
        else if (inside_frame_)
            ThrowDamaged();
    }

    // The library has no level that only stores; raw blocks cost nothing and every decoder reads them.
    void Store(ByteView bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += kLargestBlock)
            EmitRawBlock(bytes.subspan(at, std::min(bytes.size() - at, kLargestBlock)), false);
    }

    void EmitRawBlock(ByteView bytes, bool last)
    {
        if (!inside_frame_)
            Emit(kStoredFrameHeader);
        inside_frame_ = true;
        const std::size_t word = bytes.size() << 3 | last;
        const std::uint8_t header[] = {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16)};
        Emit(header);
        Emit(bytes);
    }

    void Encode(ByteView bytes, ZSTD_EndDirective directive)
    {
        const auto scratch = Scratch();
        ZSTD_inBuffer input{bytes.data(), bytes.size(), 0};
        for (bool more = true; more;) {
            ZSTD_outBuffer output{scratch.data(), scratch.size(), 0};
            const std::size_t unflushed =
                Checked(ZSTD_compressStream2(encoder_.get(), &output, &input, directive));
            Emit(scratch.first(output.pos));
            more = directive == ZSTD_e_end ? unflushed > 0 : input.pos < input.size;
        }
    }

    void Decode(ByteView bytes)
    {
        const auto scratch = Scratch();
        ZSTD_inBuffer input{bytes.data(), bytes.size(), 0};
        for (bool more = true; more;) {
            ZSTD_outBuffer output{scratch.data(), scratch.size(), 0};
            const std::size_t wanted = ZSTD_decompressStream(decoder_.get(), &output, &input);
            if (ZSTD_isError(wanted))
                ThrowDamaged();
            inside_frame_ = wanted > 0;
            Emit(scratch.first(output.pos));
            more = input.pos < input.size || (inside_frame_ && output.pos == output.size);
        }
    }

    ZSTD_CCtx* FreshEncoder()
    {
        if (!encoder_)
            encoder_.reset(ZSTD_createCCtx());
        if (!encoder_)
            throw std::bad_alloc();
        Checked(ZSTD_CCtx_reset(encoder_.get(), ZSTD_reset_session_only));
        Checked(ZSTD_CCtx_setParameter(encoder_.get(), ZSTD_c_compressionLevel, kLibraryLevels[GetLevel()]));
        // A library built without threads refuses; the frame is then made on this one, as with none.
        if (!ZSTD_isError(
                ZSTD_CCtx_setParameter(encoder_.get(), ZSTD_c_nbWorkers, static_cast<int>(workers_))) &&
            workers_ > 0)
            Checked(ZSTD_CCtx_setParameter(encoder_.get(), ZSTD_c_jobSize, static_cast<int>(kWorkerJobSize)));
        return encoder_.get();
    }

    ZSTD_DCtx* FreshDecoder()
    {
        if (!decoder_)
            decoder_.reset(ZSTD_createDCtx());
        if (!decoder_)
            throw std::bad_alloc();
        Checked(ZSTD_DCtx_reset(decoder_.get(), ZSTD_reset_session_only));
        Checked(ZSTD_DCtx_setParameter(decoder_.get(), ZSTD_d_windowLogMax, kLargestWindowLog));
        return decoder_.get();
    }

    std::unique_ptr<ZSTD_CCtx, FreeContext> encoder_;
    std::unique_ptr<ZSTD_DCtx, FreeContext> decoder_;
    unsigned workers_ = 0;
    bool storing_ = false;
    bool inside_frame_ = false;
};

} // namespace

void RegisterZstandard()
{
    Register<Zstandard>({class_id::kZstandard, ComponentKind::Compressor, u"Zstandard"});
}

} // namespace velkarn::crypto
