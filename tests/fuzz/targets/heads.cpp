// The parts of a storage file that are read before there is a key, by every reader of them. The input is a
// byte whose bits say which records keep their wrong digests, and then the file.

#include "fuzz/targets/target.h"

#include "base/byte_io.h"
#include "keys/key_file.h"
#include "keys/key_prompts.h"
#include "recovery/scan/key_acquisition.h"
#include "suite/format8.h"
#include "suite/recognition.h"
#include "suite/verification.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/legacy/legacy_file.h"
#include "support/prompts/scripted_prompts.h"
#include "support/storage/storages.h"

namespace fuzz {
namespace {

constexpr std::uint32_t kLegacyTrailerSignature = 0x0B0507AA;
constexpr std::uint32_t kLegacySegmentTrailerSignature = 0x0B0507AB;
constexpr std::size_t kBlockSizeOffset = 94;
constexpr std::size_t kHashSizeOffset = 114;
constexpr std::uint32_t kQuickCheckRounds = 16;
constexpr Guid kKeyFileId(1, 2, 3, 4, 5);

std::size_t WordAt(ByteView file, std::size_t offset)
{
    return offset + 4 <= file.size() ? ByteReader(file.subspan(offset)).u32() : 0;
}

/// 0 where no record starts.
std::size_t RecordSizeAt(ByteView file, std::size_t offset)
{
    const std::size_t hash_size = WordAt(file, kHashSizeOffset);
    switch (WordAt(file, offset)) {
    case format8::kHeadSignature:
    case format8::kParameterRecordSignature: return WordAt(file, offset + 4) & 0xFFFF;
    case kLegacyTrailerSignature: return 98;
    case kLegacySegmentTrailerSignature: return 102;
    case format8::kSegmentSignature:
        if (offset > kHandlerClassOffset + Guid::kSize &&
            ByteReader(file.subspan(kHandlerClassOffset)).guid() == class_id::kFormat8Handler)
            return format8::Segment::RecordSize(hash_size);
        return 36 + 2 * hash_size + WordAt(file, kBlockSizeOffset);
    default: return 0;
    }
}

void RepairRecords(MutableBytes file, std::uint8_t left_alone)
{
    for (std::size_t offset = 0, number = 0; offset < file.size(); ++offset) {
        const std::size_t size = RecordSizeAt(file, offset);
        if (size > 0 && size <= file.size() - offset && !(left_alone >> number++ % 8 & 1))
            RepairMd5(file.subspan(offset, size));
    }
}

/// Supplies whatever kind of key is asked for, a few times, and then gives up.
class ObligingUser final : public KeyPrompts {
public:
    std::optional<KeyChoice> AskKey(const KeyQuestion& question) override
    {
        if (answers_left_-- <= 0)
            return std::nullopt;
        const KeyFile key{.identifier = kKeyFileId, .material = SecretBytes(kBinaryKeySize, 1)};
        test::WriteFile(folder_ / "key.kf", AsChars(SerializeKeyFile(key)));
        return KeyChoice{question.sources.front(), test::kPassword, test::Path(folder_ / "key.kf")};
    }

private:
    test::TempDir folder_;
    int answers_left_ = 2;
};

void AcquireKeyForRecovery(const xstring& path)
{
    recovery::ContainerParameters parameters;
    if (!recovery::ReadContainerParameters(path, parameters) ||
        !QuickToStretch(parameters.algorithms.hash.scheme, parameters.algorithms.hash.passes) ||
        parameters.key_check_rounds > kQuickCheckRounds)
        return;
    test::ScriptedPrompts prompts;
    ObligingUser user;
    const ScopedKeyPrompts installed(user);
    test::StandInYubikey device;
    device.Plug(test::YubikeySecret());
    recovery::AcquireKey(parameters, path);
}

void QuickPassword(KeyRequest& request)
{
    if (!QuickToStretch(request.block.parameters.hash_scheme, request.block.parameters.hash_passes))
        throw user_abort();
    test::PasswordKey()(request);
}

bool Run(ByteView input)
{
    if (input.empty())
        return false;
    Bytes file = ToBytes(input.subspan(1));
    RepairRecords(file, input[0]);
    const xstring path = ScratchFile(file);

    if (const auto ids = ReadStorageIds(path))
        GetStorageFormatName(ids->agent, ids->handler);
    Accepts([&] {
        const auto properties = ReadStorageProperties(path);
        properties->GetComment();
        properties->GetAlgorithmNames();
    });
    Accepts([&] { OpenStorage(path, OpenMode::ReadOnly, QuickPassword); });
    Accepts([&] { AcquireKeyForRecovery(path); });
    return Accepts([&] { VerifyStorageFile(path); });
}

Seeds MakeSeeds()
{
    Seeds seeds;
    const test::TempDir folder;
    test::WriteFile(folder / "file", "contents");
    for (int segments = 1; segments <= 2; ++segments) {
        test::Store(folder / "storage", {folder / "file"});
        seeds.push_back('\0' + test::ReadFile(folder / "storage"));
    }
    const auto backup = test::NewStorage(folder / "backup", StorageKind::Backup);
    backup->SetComment(u"A comment");
    backup->Close();
    seeds.push_back('\0' + test::ReadFile(folder / "backup"));
    test::NewStorage(folder / "argon2", StorageKind::Container, QuickArgon2())->Close();
    seeds.push_back('\0' + test::ReadFile(folder / "argon2"));

    const Bytes yubikeys = ToBytes(ByteWriter().u16(1).zeros(128).view());
    const test::SegmentAreas areas{"data", "agent data"};
    const test::LegacyFile files[] = {
        {.handler = class_id::kFormat6Handler, .key_kind = IDENT_PASSWORD, .key_check_rounds = 2},
        {.key_kind = IDENT_LOWERCASE_PASSWORD, .segments = {areas, areas}},
        {.key_kind = IDENT_PROTECTED_KEY, .key_block = ToBytes(kKeyFileId.bytes)},
        {.key_kind = IDENT_YUBIKEY, .key_block = yubikeys, .key_check_rounds = 2},
        {.key_kind = IDENT_YUBIKEY_PASSWORD, .key_block = yubikeys},
    };
    for (const test::LegacyFile& file : files)
        seeds.push_back('\0' + file.Build());
    return seeds;
}

} // namespace

Targets HeadTargets()
{
    return {{"heads", Run, MakeSeeds}};
}

} // namespace fuzz
