#pragma once

#include "components/component.h"
#include "components/data_sink.h"

#include <vector>

// A compressor component offers all three interfaces. Compressed data is any number of frames, one after the
// other, so pieces that were compressed apart (on several threads, at several levels) read as one stream.
namespace velkarn {

namespace compression_level {
inline constexpr std::uint32_t kStore = 0; ///< Valid frames, with as little work as the format allows.
inline constexpr std::uint32_t kDefault = 6;
inline constexpr std::uint32_t kBest = 9;
} // namespace compression_level

/// Scheme n is `schemes[n - 1]`.
struct CompressorDescription {
    std::vector<xstring> schemes;
};

class ICompressorParameters {
public:
    virtual ~ICompressorParameters() = default;

    virtual CompressorDescription GetDescription() const = 0;

    virtual std::uint32_t GetScheme() const = 0;
    /// 0 means the default; an impossible value throws `app_error`.
    virtual void SetScheme(std::uint32_t scheme) = 0;

    virtual std::uint32_t GetLevel() const = 0;
    /// A level above the best is the best. Takes effect with the next frame.
    virtual void SetLevel(std::uint32_t level) = 0;

    /// Lets a compressor that can share a frame out among threads use `count` of them besides the caller's;
    /// 0, the default, keeps it on the caller's. The frame may differ, and reads back the same. A compressor
    /// that cannot ignores it. Takes effect with the next frame.
    virtual void SetWorkers(unsigned count) { (void)count; }
};

/// Works on the caller's buffers, and keeps its working memory from call to call.
class IBlockCompressor {
public:
    virtual ~IBlockCompressor() = default;

    /// The room that Compress needs for `size` bytes.
    virtual std::size_t GetBound(std::size_t size) const = 0;
    /// Writes one frame and returns its size.
    virtual std::size_t Compress(ByteView input, MutableBytes output) = 0;
    /// Expands whole frames and returns the size. Throws `app_error` when they are damaged or do not fit.
    virtual std::size_t Decompress(ByteView input, MutableBytes output) = 0;
};

enum class CompressorDirection { Compress, Decompress };

/// Works in bounded memory. Decompressing, Write throws `app_error` for damaged data, and Done for data that
/// ends inside a frame; no input at all is an empty message. Done is passed on to the sink.
class ICompressorStream : public IDataSink {
public:
    virtual void Init(CompressorDirection direction, IDataSink& sink) = 0;
};

} // namespace velkarn
