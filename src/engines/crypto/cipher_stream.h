#pragma once

#include "components/cipher.h"

namespace velkarn::crypto {

inline constexpr std::size_t kBlockSize = 16;

/// Turns a block cipher into a stream: gathers whole blocks, and pads in the modes that need it.
class CipherStream {
public:
    explicit CipherStream(IBlockCipher& cipher) : cipher_(cipher) {}

    void Start(CipherDirection direction, bool padded, IDataSink& sink);
    void Write(ByteView bytes);
    void Done();

private:
    void Transform(ByteView input, MutableBytes output);
    void Emit(ByteView input);
    void EmitLastBlock();
    void CheckStarted() const;

    IBlockCipher& cipher_;
    IDataSink* sink_ = nullptr;
    CipherDirection direction_ = CipherDirection::Encrypt;
    bool padded_ = false;
    SecretBytes pending_;
    SecretBytes output_;
};

} // namespace velkarn::crypto
