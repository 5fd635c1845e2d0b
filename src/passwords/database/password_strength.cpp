#include "passwords/database/password_strength.h"

#include "base/letters.h"
#include "suite/catalogue.h"

#include <algorithm>
#include <cmath>

namespace velkarn::passwords {
namespace {

constexpr int kBestScore = 100;
constexpr int kLongestRating = 40;
constexpr char16_t kPastLatin = 256;

struct Letters {
    int one_case;
    int both_cases;
    bool lower = false;
    bool upper = false;

    int size() const { return lower && upper ? both_cases : lower || upper ? one_case : 0; }
};

int AlphabetSize(const xstring& password)
{
    Letters latin{26, 39};
    Letters other{30, 45};
    int digits = 0;
    int space = 0;
    int symbols = 0;
    for (const char16_t unit : password) {
        if (IsLetter(unit)) {
            Letters& script = unit < kPastLatin ? latin : other;
            (ToLower(unit) == unit ? script.lower : script.upper) = true;
        } else if (unit >= u'0' && unit <= u'9') {
            digits = 10;
        } else if (unit == u' ') {
            space = 1;
        } else {
            symbols = 5;
        }
    }
    return latin.size() + other.size() + digits + space + symbols;
}

} // namespace

int PasswordStrengthScore(const xstring& password)
{
    if (password.empty())
        return 0;
    return static_cast<int>(
        std::min<double>(password.length() * std::log2(AlphabetSize(password)), kBestScore));
}

xstring PasswordStrengthText(const xstring& password)
{
    constexpr std::pair<int, const char*> kRatings[] = {
        {20, "KM.PASSWORD_VERY_WEAK"}, {40, "KM.PASSWORD_WEAK"},      {60, "KM.PASSWORD_MEDIOCRE"},
        {80, "KM.PASSWORD_GOOD"},      {99, "KM.PASSWORD_VERY_GOOD"}, {kBestScore, "KM.PASSWORD_EXCELLENT"}};
    const int score = PasswordStrengthScore(password);
    if (score == 0)
        return {};
    const auto* rating =
        std::ranges::find_if(kRatings, [&](const auto& entry) { return score <= entry.first; });
    return GetMessageText("KM.PASSWORD_INFO", password.length(),
                          GetMessageText(rating->second).left(kLongestRating));
}

} // namespace velkarn::passwords
