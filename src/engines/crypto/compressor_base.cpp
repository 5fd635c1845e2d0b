#include "engines/crypto/compressor_base.h"

#include "base/error.h"

#include <algorithm>
#include <utility>

namespace velkarn::crypto {
namespace {

constexpr std::uint32_t kOnlyScheme = 1;
constexpr std::size_t kScratchSize = 256 * 1024;

} // namespace

CompressorDescription Compressor::GetDescription() const
{
    return {.schemes = {u"Standard"}};
}

std::uint32_t Compressor::GetScheme() const
{
    return kOnlyScheme;
}

void Compressor::SetScheme(std::uint32_t scheme)
{
    CheckParameter(scheme <= kOnlyScheme, u"the scheme", scheme);
}

void Compressor::SetLevel(std::uint32_t level)
{
    level_ = std::min(level, compression_level::kBest);
}

std::size_t Compressor::Compress(ByteView input, MutableBytes output)
{
    return RunStream(CompressorDirection::Compress, input, output);
}

std::size_t Compressor::Decompress(ByteView input, MutableBytes output)
{
    return RunStream(CompressorDirection::Decompress, input, output);
}

void Compressor::Init(CompressorDirection direction, IDataSink& sink)
{
    direction_ = direction;
    sink_ = &sink;
    Start();
}

void Compressor::Write(ByteView bytes)
{
    CheckStarted();
    if (!bytes.empty())
        Feed(bytes);
}

void Compressor::Done()
{
    CheckStarted();
    End();
    std::exchange(sink_, nullptr)->Done();
}

MutableBytes Compressor::Scratch()
{
    scratch_.resize(kScratchSize);
    return scratch_;
}

void Compressor::Emit(ByteView bytes)
{
    if (!bytes.empty())
        sink_->Write(bytes);
}

void Compressor::ThrowDamaged()
{
    throw app_error(u"The compressed data is damaged.");
}

std::size_t Compressor::RunStream(CompressorDirection direction, ByteView input, MutableBytes output)
{
    std::size_t size = 0;
    FunctionSink sink([&](ByteView piece) {
        if (piece.size() > output.size() - size)
            throw app_error(u"The data is larger than expected.");
        std::ranges::copy(piece, output.begin() + size);
        size += piece.size();
    });
    try {
        Init(direction, sink);
        Write(input);
        Done();
    } catch (...) {
        sink_ = nullptr;
        throw;
    }
    return size;
}

void Compressor::CheckStarted() const
{
    if (!sink_)
        throw app_error(u"The compressor stream has not been started.");
}

} // namespace velkarn::crypto
