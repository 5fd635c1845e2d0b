#include "keys/yubikey/record.h"

#include "base/byte_io.h"
#include "components/random.h"
#include "keys/random_bytes.h"
#include "keys/yubikey/hmac_calculator.h"
#include "suite/velkarn_error.h"

#include <limits>

namespace velkarn::yubikey {
namespace {

xstring ReadText(ByteReader& reader)
{
    return reader.utf16(reader.u16());
}

void WriteCount(ByteWriter& out, std::size_t count)
{
    if (count > std::numeric_limits<std::uint16_t>::max())
        throw velkarn_error("KM.YKERR_DUMP_TOO_LARGE");
    out.u16(static_cast<std::uint16_t>(count));
}

void WriteText(ByteWriter& out, const xstring& text)
{
    WriteCount(out, text.view().size());
    out.utf16(text);
}

std::vector<ChallengePair> ReadTable(ByteReader& reader)
{
    std::vector<ChallengePair> table;
    for (int left = reader.u16(); left > 0; --left)
        table.push_back(
            {reader.array<kYubikeyChallengeSize>(), ToSecretBytes(reader.bytes(kYubikeyResponseSize))});
    if (table.empty())
        reader.fail();
    return table;
}

void WriteTable(ByteWriter& out, const std::vector<ChallengePair>& table)
{
    WriteCount(out, table.size());
    for (const ChallengePair& pair : table)
        out.bytes(pair.challenge).bytes(pair.response);
}

const ChallengePair& PickPair(const std::vector<ChallengePair>& table)
{
    return table.at(CreateRandomGenerator()->As<IRandomGenerator>().Next64() % table.size());
}

} // namespace

void ThrowNotDump()
{
    throw velkarn_error("KM.YKERR_NOT_DUMP");
}

YubikeyChallenge NewChallenge(int slot, bool second_pair)
{
    YubikeyChallenge challenge;
    FillRandomBytes(challenge);
    challenge[0] &= ~(kChallengeSlot2 | kChallengeSecondPair);
    challenge[0] |= (slot == 1 ? 0 : kChallengeSlot2) | (second_pair ? kChallengeSecondPair : 0);
    return challenge;
}

YubikeyCode YUBIKEY_STORAGE_RECORD::ReadFromUsb()
{
    *this = {};
    const YubikeySerial device = YubikeyGetSerial();
    if (device.code != YubikeyCode::Ok)
        return device.code;
    serial = device.number;

    try {
        YubikeyCode code = YubikeyCode::Ok;
        for (const int slot : {2, 1}) {
            first.challenge = NewChallenge(slot, false);
            YubikeyResponse response = YubikeyChallengeResponse(first.challenge, slot);
            code = response.code;
            if (code == YubikeyCode::Ok) {
                first.response = std::move(response.bytes);
                break;
            }
        }
        return code == YubikeyCode::Timeout ? YubikeyCode::NotProgrammed : code;
    } catch (const generic_error& error) {
        return ReportYubikeyFailure(error.message());
    }
}

YubikeyEntry YUBIKEY_STORAGE_RECORD::Entry() const
{
    const ChallengePair& pair = read_only ? second : first;
    return {.serial = serial, .challenge = pair.challenge, .response = pair.response};
}

AttributeBlock AttributeBlock::Parse(ByteView bytes)
{
    ByteReader reader(bytes, ThrowNotDump);
    AttributeBlock block;
    block.type = reader.u8();
    block.read_only = reader.u8() != 0;
    if (block.has_secret()) {
        block.name = ReadText(reader);
        block.source = ReadText(reader);
        block.secret = ToSecretBytes(reader.bytes(kSecretSize));
    } else {
        block.serial = reader.u32();
        block.name = ReadText(reader);
        block.first_table = ReadTable(reader);
        block.second_table = ReadTable(reader);
    }
    return block;
}

SecretBytes AttributeBlock::Serialize() const
{
    ByteWriter out;
    out.u8(type).u8(read_only);
    if (has_secret()) {
        WriteText(out, name);
        WriteText(out, source);
        out.bytes(secret);
    } else {
        out.u32(serial);
        WriteText(out, name);
        WriteTable(out, first_table);
        WriteTable(out, second_table);
    }
    return out.take();
}

YUBIKEY_STORAGE_RECORD AttributeBlock::MakeRecord() const
{
    YUBIKEY_STORAGE_RECORD record;
    record.read_only = read_only;
    record.name = name;
    record.source = source;
    record.serial = serial;
    if (has_secret()) {
        HmacCalculator calculator(secret);
        record.first.challenge = record.second.challenge = NewChallenge(type, false);
        record.second.challenge[0] |= kChallengeSecondPair;
        record.first.response = calculator.Compute(record.first.challenge);
        record.second.response = calculator.Compute(record.second.challenge);
    } else {
        record.first = PickPair(first_table);
        record.second = PickPair(second_table);
    }
    return record;
}

std::optional<SecretBytes> AttributeBlock::FindResponse(const YubikeyChallenge& challenge) const
{
    for (const auto* table : {&first_table, &second_table}) {
        for (const ChallengePair& pair : *table) {
            if (pair.challenge == challenge)
                return pair.response;
        }
    }
    return std::nullopt;
}

} // namespace velkarn::yubikey
