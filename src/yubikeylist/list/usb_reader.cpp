#include "yubikeylist/list/usb_reader.h"

#include <chrono>
#include <thread>

namespace velkarn::yubikey {
namespace {

constexpr std::size_t kFullAccessPairs = 16;
constexpr std::size_t kReadOnlyPairs = 8;
constexpr std::chrono::milliseconds kRetryPause(250);

std::vector<ChallengePair> ReadTable(int slot, bool second_table, std::size_t size)
{
    std::vector<ChallengePair> table;
    while (table.size() < size) {
        const YubikeyChallenge challenge = NewChallenge(slot, second_table);
        YubikeyResponse response = YubikeyChallengeResponse(challenge, slot);
        if (response.code == YubikeyCode::Timeout) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        ThrowYubikeyError(response.code);
        table.push_back({challenge, std::move(response.bytes)});
    }
    return table;
}

} // namespace

AttributeBlock ReadResponseTables()
{
    ThrowYubikeyError(YubikeyPresent());
    YUBIKEY_STORAGE_RECORD probe;
    ThrowYubikeyError(probe.ReadFromUsb());
    const int slot = SlotOf(probe.first.challenge);

    AttributeBlock block;
    block.serial = probe.serial;
    block.first_table = ReadTable(slot, false, kFullAccessPairs);
    block.second_table = ReadTable(slot, true, kReadOnlyPairs);
    return block;
}

} // namespace velkarn::yubikey
