#include "engines/crypto/blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace velkarn::crypto {
namespace {

static_assert(std::endian::native == std::endian::little, "message words are read as little-endian in place");

constexpr std::uint64_t kIv[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};
constexpr std::uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};
constexpr int kRounds = 12;

void Mix(std::uint64_t* v, int a, int b, int c, int d, std::uint64_t x, std::uint64_t y)
{
    v[a] += v[b] + x;
    v[d] = std::rotr(v[d] ^ v[a], 32);
    v[c] += v[d];
    v[b] = std::rotr(v[b] ^ v[c], 24);
    v[a] += v[b] + y;
    v[d] = std::rotr(v[d] ^ v[a], 16);
    v[c] += v[d];
    v[b] = std::rotr(v[b] ^ v[c], 63);
}

} // namespace

Blake2b::Blake2b(std::size_t digest_size) : digest_size_(digest_size)
{
    std::copy(std::begin(kIv), std::end(kIv), state_.begin());
    state_[0] ^= 0x01010000 ^ digest_size; // no key, fan-out and depth 1
}

Blake2b::~Blake2b()
{
    Wipe(state_.data(), sizeof state_);
    Wipe(buffer_, sizeof buffer_);
}

void Blake2b::Update(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // The last block is compressed by Final, so a full buffer waits until more comes.
        if (used_ == kBlockSize) {
            counter_ += kBlockSize;
            Compress(false);
            used_ = 0;
        }
        const std::size_t taken = std::min(size, kBlockSize - used_);
        std::memcpy(buffer_ + used_, bytes, taken);
        used_ += taken;
        bytes += taken;
        size -= taken;
    }
}

void Blake2b::Final(std::uint8_t* digest)
{
    counter_ += used_;
    std::memset(buffer_ + used_, 0, kBlockSize - used_);
    Compress(true);
    std::memcpy(digest, state_.data(), digest_size_);
}

void Blake2b::Compress(bool last)
{
    std::uint64_t m[16];
    std::memcpy(m, buffer_, sizeof m);
    std::uint64_t v[16];
    std::copy(state_.begin(), state_.end(), v);
    std::copy(std::begin(kIv), std::end(kIv), v + 8);
    v[12] ^= counter_; // inputs here stay far below 2^64 bytes
    if (last)
        v[14] = ~v[14];
    for (int round = 0; round < kRounds; ++round) {
        const std::uint8_t* s = kSigma[round % 10];
        Mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
        Mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
        Mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
        Mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
        Mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
        Mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
        Mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
        Mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
    }
    for (int i = 0; i < 8; ++i)
        state_[i] ^= v[i] ^ v[i + 8];
    Wipe(m, sizeof m);
    Wipe(v, sizeof v);
}

} // namespace velkarn::crypto
