#include "keys/yubikey/personalization_log.h"

#include "base/encoders.h"
#include "base/xtextfile.h"
#include "keys/yubikey/hmac_calculator.h"

#include <cstdlib>

namespace velkarn::yubikey {
namespace {

constexpr std::size_t kTypeItem = 0;
constexpr std::size_t kSlotItem = 2;
constexpr std::size_t kSecretItem = 5;

} // namespace

std::optional<LOGRECORD> ParseLogLine(xstring line)
{
    const std::vector<xstring> items = line.trim().split_quoted();
    if (items.size() <= kSecretItem || items[kTypeItem] != u"Challenge-Response: HMAC-SHA1")
        return std::nullopt;
    const long slot = std::strtol(items[kSlotItem].utf8().c_str(), nullptr, 10);
    std::optional<SecretBytes> secret = HexToBinary(items[kSecretItem]);
    if ((slot != 1 && slot != 2) || !secret || secret->size() != kSecretSize)
        return std::nullopt;
    return LOGRECORD{.slot = static_cast<int>(slot), .secret = std::move(*secret)};
}

std::vector<LOGRECORD> ReadPersonalizationLog(const xstring& path)
{
    std::vector<LOGRECORD> records;
    for (const xstring& line : LoadTextLines(path)) {
        if (std::optional<LOGRECORD> record = ParseLogLine(line))
            records.push_back(std::move(*record));
    }
    return records;
}

} // namespace velkarn::yubikey
