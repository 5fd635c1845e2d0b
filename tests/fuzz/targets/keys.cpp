// Key blocks, key files, and the dumps and logs of YubiKeys.

#include "fuzz/targets/target.h"

#include "base/byte_io.h"
#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys/key_file.h"
#include "keys/storage_key.h"
#include "keys/yubikey/dump.h"
#include "keys/yubikey/hmac_calculator.h"
#include "keys/yubikey/personalization_log.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/storage/storages.h"

namespace fuzz {
namespace {

using namespace passwords;
using namespace yubikey;

const SecretBytes kBinaryKey(kBinaryKeySize, 7);
const SecretBytes kResponse(kYubikeyResponseSize, 9);

/// The parameters, then the stored block.
bool RunKeyBlock(ByteView input)
{
    return Accepts([&] {
        ByteReader in(input);
        CKeyBlock block(KeyParameters::Read(in));
        block.LoadKey(in.rest());
        CKey& root = block.root();
        root.MatchBinaryKey(kBinaryKey);
        root.MatchYubikey([](const YubikeyChallenge&) { return kResponse; });
        if (QuickToStretch(block.parameters().hash_scheme, block.parameters().hash_passes))
            root.MatchPassword(test::kPassword);
        KeyBlockRecord answer;
        block.Answer(answer);
        Expect(answer.key.size() == block.key_length() && !IsAllZero(answer.key), "a matched key is a key");
    });
}

Seeds KeyBlockSeeds()
{
    const auto parameters_of = [](const Algorithms& algorithms) {
        return MakeKeyParameters(algorithms.hash, algorithms.cipher);
    };
    const KeyParameters quick = parameters_of(test::QuickAlgorithms());
    Seeds seeds;
    // "p", "b" and "y" add a key of that kind, and "c" a composite.
    for (const auto& [keys, parameters] : {std::pair{"p", quick},
                                           {"b", quick},
                                           {"y", quick},
                                           {"c", quick},
                                           {"pby", quick},
                                           {"cy", quick},
                                           {"pc", parameters_of(QuickArgon2())}}) {
        CKeyBlock block(parameters);
        const auto password = [&] { return std::make_unique<CPassword>(block, test::kPassword); };
        const auto binary = [&] { return std::make_unique<CBinaryKey>(block, kBinaryKey); };
        for (const char kind : std::string_view(keys)) {
            switch (kind) {
            case 'p': block.AddKey(password()); break;
            case 'b': block.AddKey(binary()); break;
            case 'y': block.AddKey(std::make_unique<CYubikey>(block, kResponse)); break;
            default: block.AddKey(MakeCompositeKey(block, password(), binary()));
            }
        }
        seeds.push_back(ToSeed(parameters.Serialize()) + ToSeed(block.StoreKey()));
    }
    return seeds;
}

bool RunKeyFile(ByteView input)
{
    Bytes file = ToBytes(input);
    RepairMd5(file);
    const std::optional<KeyFile> key = ParseKeyFile(file);
    Expect(!key || key->material.size() == kBinaryKeySize, "a key file holds a whole key");
    return key.has_value();
}

Seeds KeyFileSeeds()
{
    const Guid identifier(1, 2, 3, 4, 5);
    return {ToSeed(SerializeKeyFile({identifier, kBinaryKey})),
            ToSeed(SerializeKeyFile({identifier, kBinaryKey, 1, u"Spare"}))};
}

bool RunDump(ByteView input)
{
    Bytes file = ToBytes(input);
    RepairMd5(file);
    yubikey_dump dump;
    if (!Accepts([&] { dump.load(ScratchFile(file)); }))
        return false;
    for (const YUBIKEY_STORAGE_RECORD& record : dump.get_key_records())
        dump.find_response(record.Entry().challenge);
    for (const Guid& identifier : dump.get_secret_keys())
        Accepts([&] { dump.get_response(identifier, {}); });
    Expect(SameBytes(SerializeYubikeyDump(ParseYubikeyDump(file)), file), "a dump is written as it was read");
    return true;
}

Seeds DumpSeeds()
{
    const AttributeBlock table{.name = u"Desk", .serial = 1, .first_table = {{}, {}}, .second_table = {{}}};
    const AttributeBlock secret{.type = 2, .name = u"Safe", .source = u"log", .secret = kResponse};
    return {ToSeed(SerializeYubikeyDump({table.Serialize(), secret.Serialize()}))};
}

bool RunLog(ByteView input)
{
    std::vector<LOGRECORD> records;
    Accepts([&] { records = ReadPersonalizationLog(ScratchFile(input)); });
    for (const LOGRECORD& record : records)
        Expect((record.slot == 1 || record.slot == 2) && record.secret.size() == kSecretSize,
               "a logged secret is whole");
    return !records.empty();
}

Seeds LogSeeds()
{
    return {"LOGGING START,\"a, b\"\n" + test::YubikeyLogLine(test::YubikeySecret(), 1)};
}

} // namespace

Targets KeyTargets()
{
    return {{"key_block", RunKeyBlock, KeyBlockSeeds},
            {"key_file", RunKeyFile, KeyFileSeeds},
            {"yubikey_dump", RunDump, DumpSeeds},
            {"yubikey_log", RunLog, LogSeeds}};
}

} // namespace fuzz
