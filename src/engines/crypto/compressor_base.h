#pragma once

#include "components/compressor.h"
#include "engines/crypto/classes.h"

namespace velkarn::crypto {

/// The parameters and the stream's state, which all compressors share.
class Compressor : public Component,
                   public ICompressorParameters,
                   public IBlockCompressor,
                   public ICompressorStream {
public:
    using Component::Component;

    CompressorDescription GetDescription() const final;
    std::uint32_t GetScheme() const final;
    void SetScheme(std::uint32_t scheme) final;
    std::uint32_t GetLevel() const final { return level_; }
    void SetLevel(std::uint32_t level) final;

    /// By way of the stream, unless a compressor has a shorter one.
    std::size_t Compress(ByteView input, MutableBytes output) override;
    std::size_t Decompress(ByteView input, MutableBytes output) override;

    void Init(CompressorDirection direction, IDataSink& sink) final;
    void Write(ByteView bytes) final;
    void Done() final;

protected:
    /// Drops whatever an unfinished stream has left behind.
    virtual void Start() = 0;
    /// `bytes` is not empty.
    virtual void Feed(ByteView bytes) = 0;
    virtual void End() = 0;

    bool compressing() const { return direction_ == CompressorDirection::Compress; }
    /// Room for the stream's output.
    MutableBytes Scratch();
    void Emit(ByteView bytes);
    [[noreturn]] static void ThrowDamaged();

private:
    std::size_t RunStream(CompressorDirection direction, ByteView input, MutableBytes output);
    void CheckStarted() const;

    std::uint32_t level_ = compression_level::kDefault;
    CompressorDirection direction_ = CompressorDirection::Compress;
    IDataSink* sink_ = nullptr;
    SecretBytes scratch_;
};

} // namespace velkarn::crypto
