#include "base/byte_io.h"
#include "components/hash.h"
#include "keys/check_value.h"
#include "keys_test.h"

namespace test {
namespace {

constexpr std::uint32_t kMostRounds = 0xFFFFFFFF;

/// The checks as first written: the numbers so far are all hashed again in every round.
SecretBytes RehashingIterated(IHashFunction& hmac, std::uint32_t rounds)
{
    SecretBytes value(hmac.GetDigestSize());
    ByteWriter numbers;
    for (std::uint32_t round = 0; round < rounds; ++round) {
        hmac.Init();
        hmac.Update(numbers.u32(round).view());
        hmac.Update(value);
        hmac.Final(value);
    }
    return value;
}

SecretBytes RehashingChainless(IHashFunction& hmac, std::uint32_t rounds)
{
    const Bytes zeros(hmac.GetDigestSize());
    ByteWriter numbers;
    hmac.Init();
    for (std::uint32_t round = 0; round < rounds; ++round) {
        hmac.Update(numbers.u32(round).view());
        hmac.Update(zeros);
    }
    return hmac.Final();
}

struct Reports {
    std::vector<int> positions;
    std::size_t cancel_at = SIZE_MAX;

    ProgressCallback callback()
    {
        return [this](const xstring& text, int first, int second) {
            EXPECT_EQ(text, LookupMessage("KM.CHECKING_KEY"));
            EXPECT_EQ(second, kNoSecondBar);
            positions.push_back(first);
            return positions.size() < cancel_at;
        };
    }
};

class CheckValueTest : public KeysTest {};

TEST_F(CheckValueTest, GivesWhatRehashingAllTheNumbersGave)
{
    const SecretBytes key = CheckValueKey(Secret("a storage key"));
    for (const auto& [hash, name] : {std::pair{class_id::kSha1, "SHA-1"},
                                     {class_id::kSha256, "SHA-256"},
                                     {class_id::kSha512, "SHA-512"}}) {
        // Around the hash's blocks of 64 and 128 bytes, and the runs of 4096 numbers.
        for (const std::uint32_t rounds : {0U, 1U, 2U, 15U, 16U, 17U, 31U, 32U, 33U, 257U, 4097U, 4100U}) {
            SCOPED_TRACE(testing::Message() << name << ", " << rounds << " rounds");
            const ComponentPtr hmac = CreateHmac(hash, key);
            auto& function = hmac->As<IHashFunction>();
            EXPECT_EQ(IteratedHmac(function, rounds), RehashingIterated(function, rounds));
            EXPECT_EQ(ChainlessHmac(function, rounds), RehashingChainless(function, rounds));
        }
    }
    const ComponentPtr hmac = CreateHmac(class_id::kSha256, key);
    EXPECT_EQ(IteratedHmac(hmac->As<IHashFunction>(), 0), SecretBytes(32));
}

TEST_F(CheckValueTest, ALongCheckReportsAndCanBeCancelled)
{
    const ComponentPtr hmac = CreateHmac(class_id::kSha512, CheckValueKey(Secret("key")));
    auto& function = hmac->As<IHashFunction>();

    Reports short_check;
    IteratedHmac(function, 1000, short_check.callback());
    ChainlessHmac(function, 1000, short_check.callback());
    EXPECT_TRUE(short_check.positions.empty());

    Reports long_check;
    IteratedHmac(function, 1 << 16, long_check.callback());
    ASSERT_GT(long_check.positions.size(), 2U);
    EXPECT_EQ(long_check.positions.front(), 0);
    EXPECT_TRUE(std::ranges::is_sorted(long_check.positions));
    EXPECT_EQ(long_check.positions.back(), kProgressDone);

    // The most that a file can ask for would take hours, or for the chainless check ages.
    for (const auto& check : {IteratedHmac, ChainlessHmac}) {
        Reports cancelled{.cancel_at = 3};
        EXPECT_THROW(check(function, kMostRounds, cancelled.callback()), user_abort);
        EXPECT_EQ(cancelled.positions.size(), 3U);
    }
}

} // namespace
} // namespace test
