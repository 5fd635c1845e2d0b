// Argon2id, version 1.3. The lanes are filled on threads of their own, and each block with vector
// instructions where the processor has them: the stretching is what every opening of a container waits for.

#include "engines/crypto/argon2.h"

#include "base/error.h"
#include "engines/crypto/blake2b.h"
#include "platform/huge_pages.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velkarn::crypto {
namespace {

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian words in place");

constexpr std::uint32_t kDefaultMemoryKib = 64 * 1024;
constexpr std::uint32_t kDefaultLanes = 4;
constexpr std::uint32_t kVersion = 0x13;
constexpr std::uint32_t kType = 2; // Argon2id
constexpr std::uint32_t kSlices = 4;
constexpr std::uint32_t kLeastBlocksPerLane = 2 * kSlices;
constexpr std::size_t kWords = 128; // 64-bit words in a block of 1 KiB
constexpr std::size_t kBlockSize = kWords * sizeof(std::uint64_t);
constexpr std::size_t kPrehashSize = 64;

// A block asks for no alignment: the memory of a small cost comes from the ordinary heap, which aligns to 16
// bytes. Blocks on the stack are put on cache lines.
constexpr std::size_t kCacheLine = 64;
struct Block {
    std::uint64_t v[kWords];
};

/// H': a digest of any size, by chaining BLAKE2b-512 and keeping half of each link.
void LongHash(std::uint8_t* digest, std::size_t size, ByteView input)
{
    const auto size32 = static_cast<std::uint32_t>(size);
    if (size <= Blake2b::kMostDigestSize) {
        Blake2b hash(size);
        hash.Update32(size32);
        hash.Update(input);
        hash.Final(digest);
        return;
    }
    constexpr std::size_t kHalf = Blake2b::kMostDigestSize / 2;
    std::uint8_t link[Blake2b::kMostDigestSize];
    {
        Blake2b hash(Blake2b::kMostDigestSize);
        hash.Update32(size32);
        hash.Update(input);
        hash.Final(link);
    }
    for (; size > Blake2b::kMostDigestSize; size -= kHalf, digest += kHalf) {
        std::memcpy(digest, link, kHalf);
        Blake2b hash(size - kHalf > Blake2b::kMostDigestSize ? Blake2b::kMostDigestSize : size - kHalf);
        hash.Update(link, sizeof link);
        hash.Final(link);
    }
    std::memcpy(digest, link, size);
    Wipe(link, sizeof link);
}

// ---- The compression of two blocks into a third

std::uint64_t MultiplyAdd(std::uint64_t x, std::uint64_t y)
{
    constexpr std::uint64_t kLow = 0xffffffff;
    return x + y + 2 * (x & kLow) * (y & kLow);
}

void MixWords(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d)
{
    a = MultiplyAdd(a, b);
    d = std::rotr(d ^ a, 32);
    c = MultiplyAdd(c, d);
    b = std::rotr(b ^ c, 24);
    a = MultiplyAdd(a, b);
    d = std::rotr(d ^ a, 16);
    c = MultiplyAdd(c, d);
    b = std::rotr(b ^ c, 63);
}

/// The permutation P over 16 words, given by the index of each.
void Permute(std::uint64_t* w, const std::array<int, 16>& at)
{
    const auto mix = [&](int a, int b, int c, int d) { MixWords(w[at[a]], w[at[b]], w[at[c]], w[at[d]]); };
    mix(0, 4, 8, 12);
    mix(1, 5, 9, 13);
    mix(2, 6, 10, 14);
    mix(3, 7, 11, 15);
    mix(0, 5, 10, 15);
    mix(1, 6, 11, 12);
    mix(2, 7, 8, 13);
    mix(3, 4, 9, 14);
}

/// next = G(previous, reference), or next ^= it when a later pass overwrites the block.
void FillBlockPortable(const Block& previous, const Block& reference, Block& next, bool over)
{
    alignas(kCacheLine) Block r;
    alignas(kCacheLine) Block kept;
    for (std::size_t i = 0; i < kWords; ++i) {
        r.v[i] = previous.v[i] ^ reference.v[i];
        kept.v[i] = over ? r.v[i] ^ next.v[i] : r.v[i];
    }
    for (int row = 0; row < 8; ++row) {
        std::array<int, 16> at;
        for (int i = 0; i < 16; ++i)
            at[i] = 16 * row + i;
        Permute(r.v, at);
    }
    for (int column = 0; column < 8; ++column) {
        std::array<int, 16> at;
        for (int i = 0; i < 16; ++i)
            at[i] = 16 * (i / 2) + 2 * column + i % 2;
        Permute(r.v, at);
    }
    for (std::size_t i = 0; i < kWords; ++i)
        next.v[i] = kept.v[i] ^ r.v[i];
}

#if defined(__x86_64__)

#define VELKARN_AVX2 __attribute__((target("avx2")))

VELKARN_AVX2 inline __m256i MultiplyAdd4(__m256i x, __m256i y)
{
    const __m256i product = _mm256_mul_epu32(x, y);
    return _mm256_add_epi64(_mm256_add_epi64(x, y), _mm256_add_epi64(product, product));
}

VELKARN_AVX2 inline void Mix4(__m256i& a, __m256i& b, __m256i& c, __m256i& d)
{
    const __m256i rotate24 = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10, 3, 4, 5,
                                              6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
    const __m256i rotate16 = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9, 2, 3, 4,
                                              5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
    a = MultiplyAdd4(a, b);
    d = _mm256_shuffle_epi32(_mm256_xor_si256(d, a), _MM_SHUFFLE(2, 3, 0, 1));
    c = MultiplyAdd4(c, d);
    b = _mm256_shuffle_epi8(_mm256_xor_si256(b, c), rotate24);
    a = MultiplyAdd4(a, b);
    d = _mm256_shuffle_epi8(_mm256_xor_si256(d, a), rotate16);
    c = MultiplyAdd4(c, d);
    b = _mm256_xor_si256(b, c);
    b = _mm256_xor_si256(_mm256_srli_epi64(b, 63), _mm256_add_epi64(b, b));
}

/// P over a 4 by 4 matrix of words whose rows are a, b, c and d: its columns, then its diagonals.
VELKARN_AVX2 inline void Permute4(__m256i& a, __m256i& b, __m256i& c, __m256i& d)
{
    Mix4(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 3, 2, 1));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(2, 1, 0, 3));
    Mix4(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(2, 1, 0, 3));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(0, 3, 2, 1));
}

VELKARN_AVX2 inline __m256i Load4(const Block& block, int i)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.v) + i);
}

VELKARN_AVX2 void FillBlockAvx2(const Block& previous, const Block& reference, Block& next, bool over)
{
    constexpr int kVectors = kWords / 4;
    __m256i r[kVectors];
    __m256i kept[kVectors];
    for (int i = 0; i < kVectors; ++i) {
        r[i] = _mm256_xor_si256(Load4(previous, i), Load4(reference, i));
        kept[i] = over ? _mm256_xor_si256(r[i], Load4(next, i)) : r[i];
    }
    // A row of 16 words is four vectors in a line.
    for (int row = 0; row < 8; ++row)
        Permute4(r[4 * row], r[4 * row + 1], r[4 * row + 2], r[4 * row + 3]);
    // A column is the pair of words 2j and 2j+1 of each row: columns 2c and 2c+1 are the halves of the
    // vectors c, c+4, ..., c+28, taken in twos.
    for (int c = 0; c < 4; ++c) {
        __m256i low[4];
        __m256i high[4];
        for (int i = 0; i < 4; ++i) {
            low[i] = _mm256_permute2x128_si256(r[c + 8 * i], r[c + 8 * i + 4], 0x20);
            high[i] = _mm256_permute2x128_si256(r[c + 8 * i], r[c + 8 * i + 4], 0x31);
        }
        Permute4(low[0], low[1], low[2], low[3]);
        Permute4(high[0], high[1], high[2], high[3]);
        for (int i = 0; i < 4; ++i) {
            r[c + 8 * i] = _mm256_permute2x128_si256(low[i], high[i], 0x20);
            r[c + 8 * i + 4] = _mm256_permute2x128_si256(low[i], high[i], 0x31);
        }
    }
    for (int i = 0; i < kVectors; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(next.v) + i, _mm256_xor_si256(kept[i], r[i]));
}

#undef VELKARN_AVX2

#endif

using FillBlock = void (*)(const Block&, const Block&, Block&, bool);

FillBlock ChooseFill(Argon2Kernel kernel)
{
#if defined(__x86_64__)
    if (kernel == Argon2Kernel::Best && __builtin_cpu_supports("avx2"))
        return FillBlockAvx2;
#endif
    (void)kernel;
    return FillBlockPortable;
}

// ---- The memory and its filling

struct Memory {
    Block* blocks;
    std::uint32_t lanes;
    std::uint32_t lane_length;
    std::uint32_t segment_length;
    std::uint32_t passes;
    std::uint32_t block_count;
    FillBlock fill;
};

/// Where a pseudo-random word points, as the position of a block in `lane`.
std::uint32_t ReferenceIndex(const Memory& memory, std::uint32_t pass, std::uint32_t slice,
                             std::uint32_t index, std::uint32_t word_low, bool same_lane)
{
    std::uint64_t area;
    if (pass == 0) {
        if (slice == 0)
            area = index - 1;
        else if (same_lane)
            area = slice * memory.segment_length + index - 1;
        else
            area = slice * memory.segment_length - (index == 0 ? 1 : 0);
    } else if (same_lane) {
        area = memory.lane_length - memory.segment_length + index - 1;
    } else {
        area = memory.lane_length - memory.segment_length - (index == 0 ? 1 : 0);
    }
    std::uint64_t relative = word_low;
    relative = relative * relative >> 32;
    relative = area - 1 - (area * relative >> 32);
    const std::uint64_t start =
        pass == 0 || slice == kSlices - 1 ? 0 : std::uint64_t{slice + 1} * memory.segment_length;
    return static_cast<std::uint32_t>((start + relative) % memory.lane_length);
}

void FillSegment(const Memory& memory, std::uint32_t pass, std::uint32_t lane, std::uint32_t slice)
{
    // The first half of the first pass picks its references from a counter rather than from the data.
    const bool independent = pass == 0 && slice < kSlices / 2;
    alignas(kCacheLine) static constexpr Block kZero{};
    alignas(kCacheLine) Block addresses;
    alignas(kCacheLine) Block input{};
    if (independent) {
        input.v[0] = pass;
        input.v[1] = lane;
        input.v[2] = slice;
        input.v[3] = memory.block_count;
        input.v[4] = memory.passes;
        input.v[5] = kType;
    }
    const auto next_addresses = [&] {
        ++input.v[6];
        memory.fill(kZero, input, addresses, false);
        memory.fill(kZero, addresses, addresses, false);
    };
    std::uint32_t start = 0;
    if (pass == 0 && slice == 0) {
        start = 2; // the first two blocks of each lane come from the prehash
        if (independent)
            next_addresses();
    }
    Block* const lane_start = memory.blocks + std::size_t{lane} * memory.lane_length;
    std::uint32_t current = slice * memory.segment_length + start;
    std::uint32_t previous = current == 0 ? memory.lane_length - 1 : current - 1;
    for (std::uint32_t index = start; index < memory.segment_length; ++index, ++current) {
        if (index % kWords == 0 && independent)
            next_addresses();
        const std::uint64_t word = independent ? addresses.v[index % kWords] : lane_start[previous].v[0];
        const std::uint32_t reference_lane =
            pass == 0 && slice == 0 ? lane : static_cast<std::uint32_t>((word >> 32) % memory.lanes);
        const std::uint32_t reference = ReferenceIndex(
            memory, pass, slice, index, static_cast<std::uint32_t>(word), reference_lane == lane);
        memory.fill(lane_start[previous],
                    memory.blocks[std::size_t{reference_lane} * memory.lane_length + reference],
                    lane_start[current], pass != 0);
        previous = current;
    }
}

void InitialBlocks(const Memory& memory, std::uint32_t lane, const std::uint8_t* prehash)
{
    std::uint8_t seed[kPrehashSize + 2 * sizeof(std::uint32_t)];
    std::memcpy(seed, prehash, kPrehashSize);
    std::memcpy(seed + kPrehashSize + sizeof(std::uint32_t), &lane, sizeof lane);
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::memcpy(seed + kPrehashSize, &i, sizeof i);
        LongHash(reinterpret_cast<std::uint8_t*>(memory.blocks[std::size_t{lane} * memory.lane_length + i].v),
                 kBlockSize, ByteView(seed, sizeof seed));
    }
    Wipe(seed, sizeof seed);
}

/// What the filling left on the stack of its thread leads to the key: overwritten once, at the end, rather
/// than after every block.
[[gnu::noinline]] void WipeStack()
{
    constexpr std::size_t kFillingStack = 16 * 1024;
    std::uint8_t area[kFillingStack];
    Wipe(area, sizeof area);
}

struct FreeBlocks {
    void operator()(Block* blocks) const noexcept { std::free(blocks); }
};

} // namespace

SecretBytes Argon2id(ByteView password, ByteView salt, const Argon2Cost& cost, std::size_t size,
                     Argon2Kernel kernel)
{
    if (cost.lanes == 0 || cost.passes == 0 || size == 0 ||
        cost.memory_kib < kLeastBlocksPerLane * cost.lanes)
        throw app_error(u"The password cannot be stretched with these values.");

    const std::uint32_t segment_length = cost.memory_kib / (cost.lanes * kSlices);
    Memory memory{nullptr,           cost.lanes,  segment_length * kSlices,
                  segment_length,    cost.passes, segment_length * kSlices * cost.lanes,
                  ChooseFill(kernel)};
    const std::size_t bytes = std::size_t{memory.block_count} * kBlockSize;
    const std::unique_ptr<Block, FreeBlocks> blocks(
        static_cast<Block*>(platform::AllocateOnHugePages(bytes)));
    if (!blocks)
        throw app_error(u"There is not enough memory to stretch the password.");
    memory.blocks = blocks.get();

    // Each taker fills its lanes slice by slice, and all meet after each slice; the last block of each lane
    // is kept, and the lane wiped by the taker that filled it. Whatever may throw comes before the prehash,
    // so that no secret is left behind by an error.
    SecretBytes key(size);
    std::vector<Block> last(cost.lanes);
    std::optional<std::barrier<>> slice_done;
    std::uint32_t takers = 1;
    bool go = false;
    std::latch ready(1);
    std::uint8_t prehash[kPrehashSize];
    const auto take = [&](std::uint32_t taker) {
        ready.wait();
        if (!go)
            return;
        for (std::uint32_t lane = taker; lane < cost.lanes; lane += takers)
            InitialBlocks(memory, lane, prehash);
        for (std::uint32_t pass = 0; pass < cost.passes; ++pass)
            for (std::uint32_t slice = 0; slice < kSlices; ++slice) {
                for (std::uint32_t lane = taker; lane < cost.lanes; lane += takers)
                    FillSegment(memory, pass, lane, slice);
                slice_done->arrive_and_wait();
            }
        for (std::uint32_t lane = taker; lane < cost.lanes; lane += takers) {
            Block* const lane_start = memory.blocks + std::size_t{lane} * memory.lane_length;
            last[lane] = lane_start[memory.lane_length - 1];
            Wipe(lane_start, std::size_t{memory.lane_length} * kBlockSize);
        }
        WipeStack();
    };
    {
        std::vector<std::jthread> helpers;
        try {
            helpers.reserve(cost.lanes - 1);
            for (std::uint32_t taker = 1; taker < cost.lanes; ++taker) {
                try {
                    helpers.emplace_back(take, taker);
                } catch (const std::exception&) {
                    break; // with fewer threads the result is the same, only later
                }
            }
            takers = static_cast<std::uint32_t>(helpers.size()) + 1;
            slice_done.emplace(takers);
        } catch (...) {
            ready.count_down(); // the helpers that started leave at once, and are joined
            throw;
        }
        {
            Blake2b hash(kPrehashSize);
            for (const std::uint32_t value : {cost.lanes, static_cast<std::uint32_t>(size), cost.memory_kib,
                                              cost.passes, kVersion, kType})
                hash.Update32(value);
            for (const ByteView part : {password, salt, cost.secret, cost.data}) {
                hash.Update32(static_cast<std::uint32_t>(part.size()));
                hash.Update(part);
            }
            hash.Final(prehash);
        }
        go = true;
        ready.count_down();
        take(0);
    }
    Wipe(prehash, sizeof prehash);

    Block final = last[0];
    for (std::uint32_t lane = 1; lane < cost.lanes; ++lane)
        for (std::size_t i = 0; i < kWords; ++i)
            final.v[i] ^= last[lane].v[i];
    LongHash(key.data(), size, ByteView(reinterpret_cast<const std::uint8_t*>(final.v), kBlockSize));
    Wipe(&final, sizeof final);
    Wipe(last.data(), last.size() * sizeof(Block));
    return key;
}

SecretBytes Argon2id(ByteView password, ByteView salt, std::uint32_t passes, std::size_t size)
{
    return Argon2id(password, salt, Argon2Cost{kDefaultMemoryKib, kDefaultLanes, passes}, size);
}

} // namespace velkarn::crypto
