#include "base/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace dori {
namespace {

static_assert(std::endian::native == std::endian::little,
              "Words are loaded and stored as they lie in memory.");

constexpr size_t kBlockSize = 64;
constexpr int kSteps = 64;

// The integer parts of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[kSteps] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr int kFirstWord[4] = {0, 1, 5, 0};
constexpr int kWordStride[4] = {1, 5, 3, 7};

// Stops the optimiser from regrouping an expression across this value.
[[gnu::always_inline]] inline uint32_t Settled(uint32_t value)
{
    asm("" : "+r"(value));
    return value;
}

// Each step waits for the one before, whose result is `b`, so the speed is the number of operations between
// `b` and the new value. Everything that can do without `b` is therefore computed first.
template <int kStep>
[[gnu::always_inline]] inline void Step(uint32_t (&state)[4], const uint8_t* block)
{
    constexpr int kRound = kStep / 16;
    uint32_t& a = state[(kSteps - kStep) % 4];
    const uint32_t b = state[(kSteps - kStep + 1) % 4];
    const uint32_t c = state[(kSteps - kStep + 2) % 4];
    const uint32_t d = state[(kSteps - kStep + 3) % 4];

    uint32_t word;
    std::memcpy(&word, block + sizeof word * ((kFirstWord[kRound] + kWordStride[kRound] * kStep) % 16),
                sizeof word);
    uint32_t sum = Settled(a + word + kSines[kStep]);
    if constexpr (kRound == 0)
        sum += d ^ (b & Settled(c ^ d));
    else if constexpr (kRound == 1)
        sum = Settled(sum + (c & ~d)) + (b & d); // the two halves share no bit, so they can be added apart
    else if constexpr (kRound == 2)
        sum += b ^ Settled(c ^ d);
    else
        sum += c ^ (b | Settled(~d));
    a = b + std::rotl(sum, kShifts[kRound][kStep % 4]);
}

template <int... kStep>
[[gnu::always_inline]] inline void AllSteps(uint32_t (&state)[4], const uint8_t* block,
                                            std::integer_sequence<int, kStep...>)
{
    (Step<kStep>(state, block), ...);
}

void MD5Transform(std::array<uint32_t, 4>& chain, const uint8_t* blocks, size_t count)
{
    auto [a, b, c, d] = chain;
    for (; count > 0; --count, blocks += kBlockSize) {
        uint32_t state[4] = {a, b, c, d};
        AllSteps(state, blocks, std::make_integer_sequence<int, kSteps>());
        a = Settled(a + state[0]);
        b = Settled(b + state[1]);
        c = Settled(c + state[2]);
        d = Settled(d + state[3]);
    }
    chain = {a, b, c, d};
}

template <int... kStep>
[[gnu::always_inline]] inline void AllStepsOfTwo(uint32_t (&first)[4], const uint8_t* first_block,
                                                 uint32_t (&second)[4], const uint8_t* second_block,
                                                 std::integer_sequence<int, kStep...>)
{
    ((Step<kStep>(first, first_block), Step<kStep>(second, second_block)), ...);
}

// One message's steps wait for each other, and leave most of the processor's units idle; those of a second
// message fill them, so two messages take little longer than one.
void MD5TransformTwo(std::array<uint32_t, 4>& first_chain, const uint8_t* first_blocks,
                     std::array<uint32_t, 4>& second_chain, const uint8_t* second_blocks, size_t count)
{
    auto [a, b, c, d] = first_chain;
    auto [e, f, g, h] = second_chain;
    for (; count > 0; --count, first_blocks += kBlockSize, second_blocks += kBlockSize) {
        uint32_t first[4] = {a, b, c, d};
        uint32_t second[4] = {e, f, g, h};
        AllStepsOfTwo(first, first_blocks, second, second_blocks, std::make_integer_sequence<int, kSteps>());
        a = Settled(a + first[0]);
        b = Settled(b + first[1]);
        c = Settled(c + first[2]);
        d = Settled(d + first[3]);
        e = Settled(e + second[0]);
        f = Settled(f + second[1]);
        g = Settled(g + second[2]);
        h = Settled(h + second[3]);
    }
    first_chain = {a, b, c, d};
    second_chain = {e, f, g, h};
}

} // namespace

void MD5Update(md5_context& context, ByteView bytes)
{
    const size_t fill = context.count % kBlockSize;
    context.count += bytes.size();
    if (fill > 0) {
        const size_t taken = std::min(bytes.size(), kBlockSize - fill);
        std::copy_n(bytes.data(), taken, context.block.data() + fill);
        if (fill + taken < kBlockSize)
            return;
        MD5Transform(context.state, context.block.data(), 1);
        bytes = bytes.subspan(taken);
    }
    MD5Transform(context.state, bytes.data(), bytes.size() / kBlockSize);
    const ByteView rest = bytes.last(bytes.size() % kBlockSize);
    std::copy(rest.begin(), rest.end(), context.block.begin());
}

void MD5UpdateTwo(md5_context& first, ByteView first_bytes, md5_context& second, ByteView second_bytes)
{
    // Each first fills the block that it has begun; one that cannot has no whole blocks left either.
    const auto to_block_end = [](md5_context& context, ByteView& bytes) {
        const size_t taken = std::min(bytes.size(), (kBlockSize - context.count % kBlockSize) % kBlockSize);
        MD5Update(context, bytes.first(taken));
        bytes = bytes.subspan(taken);
    };
    to_block_end(first, first_bytes);
    to_block_end(second, second_bytes);
    const size_t blocks = std::min(first_bytes.size(), second_bytes.size()) / kBlockSize;
    if (blocks > 0) {
        MD5TransformTwo(first.state, first_bytes.data(), second.state, second_bytes.data(), blocks);
        first.count += blocks * kBlockSize;
        second.count += blocks * kBlockSize;
        first_bytes = first_bytes.subspan(blocks * kBlockSize);
        second_bytes = second_bytes.subspan(blocks * kBlockSize);
    }
    MD5Update(first, first_bytes);
    MD5Update(second, second_bytes);
}

md5_digest MD5Final(const md5_context& context)
{
    static constexpr uint8_t kPadding[kBlockSize] = {0x80};
    const auto bit_count = std::bit_cast<std::array<uint8_t, 8>>(context.count * 8);

    md5_context padded = context;
    MD5Update(padded, ByteView(kPadding, kBlockSize - (context.count + bit_count.size()) % kBlockSize));
    MD5Update(padded, bit_count);
    const auto digest = std::bit_cast<md5_digest>(padded.state);
    Wipe(&padded, sizeof padded);
    return digest;
}

md5_digest MD5Digest(ByteView bytes)
{
    md5_context context;
    MD5Update(context, bytes);
    const md5_digest digest = MD5Final(context);
    Wipe(&context, sizeof context);
    return digest;
}

bool MD5Verify(const md5_context& context, ByteView expected)
{
    const auto matches = [&](const md5_digest& digest) {
        return std::equal(digest.begin(), digest.end(), expected.begin(), expected.end());
    };
    md5_context short_count = context;
    short_count.count = static_cast<uint32_t>(context.count);
    return matches(MD5Final(context)) || matches(MD5Final(short_count));
}

bool EndsWithItsDigest(ByteView record)
{
    constexpr std::size_t kSize = sizeof(md5_digest);
    return record.size() >= kSize &&
           SameBytes(MD5Digest(record.first(record.size() - kSize)), record.last(kSize));
}

} // namespace dori
