#include "engines/crypto/cipher_stream.h"

#include "base/error.h"

#include <algorithm>
#include <utility>

namespace velkarn::crypto {
namespace {

// Small enough that the sink finds the output still in the cache.
constexpr std::size_t kPieceSize = 256 * 1024;

[[noreturn]] void ThrowDamaged()
{
    throw app_error(u"The encrypted data is damaged.");
}

} // namespace

void CipherStream::Start(CipherDirection direction, bool padded, IDataSink& sink)
{
    cipher_.Init();
    direction_ = direction;
    padded_ = padded;
    sink_ = &sink;
    pending_.clear();
}

void CipherStream::Write(ByteView bytes)
{
    CheckStarted();
    if (!padded_)
        return Emit(bytes);

    // Decryption holds the last whole block back, since it may be the one with the padding.
    const std::size_t held_back = direction_ == CipherDirection::Decrypt ? 1 : 0;
    if (!pending_.empty()) {
        const std::size_t taken = std::min(kBlockSize - pending_.size(), bytes.size());
        pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + taken);
        bytes = bytes.subspan(taken);
        if (pending_.size() < kBlockSize || bytes.size() < held_back)
            return;
        Emit(pending_);
        pending_.clear();
    }
    if (bytes.empty())
        return;
    const std::size_t whole = (bytes.size() - held_back) / kBlockSize * kBlockSize;
    Emit(bytes.first(whole));
    pending_.assign(bytes.begin() + whole, bytes.end());
}

void CipherStream::Done()
{
    CheckStarted();
    if (padded_)
        EmitLastBlock();
    std::exchange(sink_, nullptr)->Done();
}

void CipherStream::Transform(ByteView input, MutableBytes output)
{
    if (direction_ == CipherDirection::Encrypt)
        cipher_.Encrypt(input, output);
    else
        cipher_.Decrypt(input, output);
}

void CipherStream::Emit(ByteView input)
{
    while (!input.empty()) {
        const ByteView piece = input.first(std::min(input.size(), kPieceSize));
        if (output_.size() < piece.size())
            output_.resize(piece.size());
        Transform(piece, output_);
        sink_->Write(ByteView(output_).first(piece.size()));
        input = input.subspan(piece.size());
    }
}

void CipherStream::EmitLastBlock()
{
    if (direction_ == CipherDirection::Encrypt) {
        pending_.resize(kBlockSize, static_cast<std::uint8_t>(kBlockSize - pending_.size()));
        return Emit(pending_);
    }
    if (pending_.empty())
        return;
    if (pending_.size() != kBlockSize)
        ThrowDamaged();
    SecretBytes block(kBlockSize);
    Transform(pending_, block);
    const std::size_t padding = block.back();
    if (padding == 0 || padding > kBlockSize ||
        !std::all_of(block.end() - padding, block.end(), [=](std::uint8_t byte) { return byte == padding; }))
        ThrowDamaged();
    if (padding < kBlockSize)
        sink_->Write(ByteView(block).first(kBlockSize - padding));
}

void CipherStream::CheckStarted() const
{
    if (!sink_)
        throw app_error(u"The cipher stream has not been started.");
}

} // namespace velkarn::crypto
