#include "keys/check_value.h"

#include "base/error.h"
#include "components/hash.h"
#include "suite/callbacks.h"
#include "suite/catalogue.h"

#include <algorithm>
#include <array>
#include <functional>

namespace velkarn {
namespace {

constexpr std::size_t kCheckValueKeySize = 64;

/// Each report also gives the user's Cancel a chance, so they come every few milliseconds.
constexpr double kRoundsPerReport = 1 << 12;
constexpr double kBytesPerReport = 1 << 22;
/// Less than about a tenth of a second of work.
constexpr double kLeastRoundsToReport = 1 << 16;
constexpr double kLeastBytesToReport = 1 << 26;

/// Numbers taken in at a time by the chainless check.
constexpr std::uint32_t kRunLength = 4096;

class CheckMeter {
public:
    CheckMeter(const ProgressCallback& progress, double total, double step, double least)
        : progress_(total >= least ? progress : nullptr), total_(total), step_(step), next_(0)
    {}

    void Advance(double work)
    {
        done_ += work;
        if (progress_ && done_ >= next_)
            Report(std::min(static_cast<int>(done_ / total_ * kProgressDone), kProgressDone - 1));
    }

    void End() const
    {
        if (progress_)
            progress_(text_, kProgressDone, kNoSecondBar);
    }

private:
    void Report(int position)
    {
        next_ = done_ + step_;
        if (!progress_(text_, position, kNoSecondBar))
            throw user_abort();
    }

    ProgressCallback progress_;
    xstring text_ = GetMessageText("KM.CHECKING_KEY");
    double total_;
    double step_;
    double next_;
    double done_ = 0;
};

void PutNumber(std::uint8_t* at, std::uint32_t number)
{
    for (int byte = 0; byte < 4; ++byte)
        at[byte] = static_cast<std::uint8_t>(number >> (8 * byte));
}

} // namespace

SecretBytes CheckValueKey(ByteView key)
{
    SecretBytes result(key.rbegin(), key.rend());
    std::ranges::transform(result, result.begin(), std::bit_not<std::uint8_t>());
    result.resize(kCheckValueKeySize);
    return result;
}

SecretBytes IteratedHmac(IHashFunction& hmac, std::uint32_t rounds, const ProgressCallback& progress)
{
    CheckMeter meter(progress, rounds, kRoundsPerReport, kLeastRoundsToReport);
    SecretBytes value(hmac.GetDigestSize());
    // `hmac` holds the numbers so far; each round finishes a fork of it with the last result.
    hmac.Init();
    std::array<std::uint8_t, 4> number{};
    for (std::uint32_t round = 0; round < rounds; ++round) {
        PutNumber(number.data(), round);
        hmac.Update(number);
        const std::unique_ptr<IHashFunction> next = hmac.Fork();
        next->Update(value);
        next->Final(value);
        meter.Advance(1);
    }
    meter.End();
    return value;
}

SecretBytes ChainlessHmac(IHashFunction& hmac, std::uint32_t rounds, const ProgressCallback& progress)
{
    const std::size_t digest_size = hmac.GetDigestSize();
    const double total = 2.0 * rounds * (rounds + 1.0) + static_cast<double>(rounds) * digest_size;
    CheckMeter meter(progress, total, kBytesPerReport, kLeastBytesToReport);
    const Bytes zeros(digest_size);
    // The first run of numbers begins every round, so it is written once.
    std::array<std::uint8_t, 4 * kRunLength> first{};
    std::array<std::uint8_t, 4 * kRunLength> later{};
    for (std::uint32_t index = 0; index < kRunLength; ++index)
        PutNumber(first.data() + 4 * index, index);

    hmac.Init();
    for (std::uint32_t round = 0; round < rounds; ++round) {
        const std::uint64_t numbers = std::uint64_t{round} + 1;
        for (std::uint64_t start = 0; start < numbers; start += kRunLength) {
            const auto count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kRunLength, numbers - start));
            std::uint8_t* run = first.data();
            if (start != 0) {
                run = later.data();
                for (std::uint32_t index = 0; index < count; ++index)
                    PutNumber(run + 4 * index, static_cast<std::uint32_t>(start + index));
            }
            hmac.Update(ByteView(run, 4 * std::size_t{count}));
            meter.Advance(4.0 * count);
        }
        hmac.Update(zeros);
        meter.Advance(static_cast<double>(digest_size));
    }
    meter.End();
    return hmac.Final();
}

ProgressCallback KeyCheckProgress(const xstring& title)
{
    return [reporter = std::make_shared<ProgressReporter>(title)](
               const xstring& text, int first, int second) { return (*reporter)(text, first, second); };
}

} // namespace velkarn
