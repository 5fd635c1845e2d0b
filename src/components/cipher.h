#pragma once

#include "components/component.h"
#include "components/data_sink.h"

#include <vector>

// A cipher component offers all three interfaces. Sizes are in bytes.
namespace velkarn {

/// The numbers are stored in files and settings.
enum class ChainingMode : std::uint32_t { Ecb, Cbc, Cfb, Ofb, Ctr };

/// The values that a cipher accepts. Scheme n is `schemes[n - 1]`.
struct CipherDescription {
    std::vector<std::uint32_t> key_sizes, block_sizes, rounds;
    std::vector<xstring> schemes;
};

/// A size, count or scheme of 0 means the default; an impossible value throws `app_error`.
/// Changes take effect at the next Init.
class ICipherParameters {
public:
    virtual ~ICipherParameters() = default;

    virtual CipherDescription GetDescription() const = 0;

    virtual std::uint32_t GetKeySize() const = 0;
    virtual std::uint32_t GetBlockSize() const = 0;
    virtual std::uint32_t GetRounds() const = 0;
    virtual std::uint32_t GetScheme() const = 0;
    virtual ChainingMode GetChainingMode() const = 0;

    /// Comes before SetRounds: the key size decides which round count is possible.
    virtual void SetKeySize(std::uint32_t size) = 0;
    virtual void SetBlockSize(std::uint32_t size) = 0;
    virtual void SetRounds(std::uint32_t rounds) = 0;
    virtual void SetScheme(std::uint32_t scheme) = 0;
    virtual void SetChainingMode(ChainingMode mode) = 0;

    /// Cut or zero-padded to the key size.
    virtual void SetKey(ByteView key) = 0;
    /// Cut or zero-padded to the block size; zero until set. In CTR it is a big-endian counter.
    virtual void SetIV(ByteView iv) = 0;
};

/// Unpadded transformation. The chain runs on from call to call; ECB and CBC take whole blocks only.
class IBlockCipher {
public:
    virtual ~IBlockCipher() = default;

    /// Starts a chain at the IV. Cheap: the key is scheduled anew only when it has changed.
    virtual void Init() = 0;

    virtual void Encrypt(MutableBytes data) = 0;
    virtual void Decrypt(MutableBytes data) = 0;
    /// `output` has room for `input` and does not overlap it.
    virtual void Encrypt(ByteView input, MutableBytes output) = 0;
    virtual void Decrypt(ByteView input, MutableBytes output) = 0;

    /// Forgets the key schedule and the chain, as destruction does. Leave it out between messages under one
    /// key.
    virtual void Finish() = 0;
};

enum class CipherDirection { Encrypt, Decrypt };

/// A message of any length. ECB and CBC pad by PKCS #7; decrypting them, Done throws `app_error` for a
/// partial block or bad padding, and takes no input at all as an empty message. Done is passed on to the
/// sink.
class ICipherStream : public IDataSink {
public:
    virtual void Init(CipherDirection direction, IDataSink& sink) = 0;
};

} // namespace velkarn
