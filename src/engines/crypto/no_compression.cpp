#include "engines/crypto/compressor_base.h"

namespace velkarn::crypto {
namespace {

class NoCompression final : public Compressor {
public:
    using Compressor::Compressor;

    std::size_t GetBound(std::size_t size) const override { return size; }

private:
    void Start() override {}
    void Feed(ByteView bytes) override { Emit(bytes); }
    void End() override {}
};

} // namespace

void RegisterNoCompression()
{
    Register<NoCompression>({class_id::kNoCompression, ComponentKind::Compressor, u"None"});
}

} // namespace velkarn::crypto
