#include "keys/yubikey/protected_key.h"

#include "base/byte_io.h"
#include "components/cipher.h"
#include "components/hash.h"
#include "keys/check_value.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"

#include <algorithm>

namespace velkarn::yubikey {
namespace {

struct KeyCopy {
    std::uint32_t serial;
    YubikeyChallenge challenge;
    ByteView encrypted;
};

std::vector<KeyCopy> ReadCopies(const YubikeyKeyRequest& request)
{
    const auto& cipher = request.cipher->As<ICipherParameters>();
    const std::size_t block_size = cipher.GetBlockSize();
    const std::size_t encrypted_size = (cipher.GetKeySize() + block_size - 1) / block_size * block_size;

    ByteReader reader(request.records, [] { throw velkarn_error("KM.ERR_BAD_KEY_BLOCK"); });
    std::vector<KeyCopy> copies;
    for (std::uint32_t left = request.record_count; left > 0; --left)
        copies.push_back({reader.u32(), reader.array<kYubikeyChallengeSize>(), reader.bytes(encrypted_size)});
    return copies;
}

UnlockedKey DecryptYubikeyKey(const YubikeyKeyRequest& request, const KeyCopy& copy, ByteView response)
{
    auto& parameters = request.cipher->As<ICipherParameters>();
    parameters.SetChainingMode(ChainingMode::Cbc);
    parameters.SetKey(response);
    SecretBytes key = ToSecretBytes(copy.encrypted);
    auto& cipher = request.cipher->As<IBlockCipher>();
    cipher.Init();
    cipher.Decrypt(key);
    cipher.Finish();
    key.resize(parameters.GetKeySize());

    request.hmac->As<IHmacParameters>().SetKey(CheckValueKey(key));
    if (!VerifyIteratedHmac(request.hmac->As<IHashFunction>(), request.check_value, request.check_iterations))
        return {};
    return {YubikeyCode::Ok, std::move(key), (copy.challenge[0] & kChallengeSecondPair) != 0};
}

UnlockedKey TryYubikeyRecord(const YubikeyKeyRequest& request, const KeyCopy& copy)
{
    const YubikeyResponse response = YubikeyChallengeResponse(copy.challenge, SlotOf(copy.challenge));
    if (response.code != YubikeyCode::Ok)
        return {response.code};
    return DecryptYubikeyKey(request, copy, response.bytes);
}

} // namespace

UnlockedKey MatchYubikeyResponse(const YubikeyKeyRequest& request)
{
    const YubikeySerial device = YubikeyGetSerial();
    if (device.code != YubikeyCode::Ok)
        return {device.code};

    std::vector<KeyCopy> copies = ReadCopies(request);
    std::ranges::stable_sort(copies, {}, [&](const KeyCopy& copy) {
        return copy.serial == device.number ? 0 : copy.serial == 0 ? 1 : 2;
    });
    for (const KeyCopy& copy : copies) {
        if (UnlockedKey result = TryYubikeyRecord(request, copy); result.code != YubikeyCode::WrongKey)
            return result;
    }
    return {};
}

UnlockedKey MatchYubikeyKeySet(const YubikeyKeyRequest& request, const yubikey_key_set& keys)
{
    const std::vector<KeyCopy> copies = ReadCopies(request);
    for (const KeyCopy& copy : copies) {
        if (const std::optional<SecretBytes> response = keys.find_response(copy.challenge)) {
            if (UnlockedKey result = DecryptYubikeyKey(request, copy, *response);
                result.code == YubikeyCode::Ok)
                return result;
        }
    }
    const std::vector<Guid> secrets = keys.get_secret_keys();
    for (const KeyCopy& copy : copies) {
        for (const Guid& identifier : secrets) {
            UnlockedKey result =
                DecryptYubikeyKey(request, copy, keys.get_response(identifier, copy.challenge));
            if (result.code == YubikeyCode::Ok)
                return result;
        }
    }
    return {};
}

bool VerifyIteratedHmac(IHashFunction& hmac, ByteView expected, std::uint32_t rounds)
{
    return SameBytes(IteratedHmac(hmac, rounds, KeyCheckProgress(GetMessageText("KM.TITLE"))), expected);
}

} // namespace velkarn::yubikey
