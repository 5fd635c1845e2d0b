#include "recovery/scan/key_acquisition.h"

#include "base/byte_io.h"
#include "keys/check_value.h"
#include "keys/key_manager_access.h"
#include "keys/storage_key.h"
#include "keys/yubikey/protected_key.h"
#include "suite/catalogue.h"
#include "suite/format8.h"
#include "suite/prompts.h"
#include "suite/required_algorithms.h"
#include "suite/velkarn_error.h"

namespace velkarn::recovery {
namespace {

constexpr int kLongestProtectedKeyPassword = 253;

[[noreturn]] void ThrowInvalidContainer()
{
    throw velkarn_error("VR.ERR_CONT_INVALID_CONTAINER");
}

[[noreturn]] void ThrowWrongKey()
{
    throw velkarn_error("ERR.WRONG_PASSWORD_KEY");
}

void CheckKey(const ContainerParameters& parameters, ByteView expected, ByteView key)
{
    const std::uint32_t rounds = parameters.key_check_rounds;
    if (rounds == 0)
        return;
    const ComponentPtr component = RequireHmac(parameters.algorithms.hash.class_id, CheckValueKey(key));
    auto& hmac = component->As<IHashFunction>();
    const ProgressCallback progress = KeyCheckProgress(GetMessageText("RECOVERY.TITLE"));
    // Format 6 takes one HMAC over all the rounds, so no round sees the result of the last.
    const SecretBytes value = parameters.storage_class == class_id::kFormat6Handler
                                  ? ChainlessHmac(hmac, rounds, progress)
                                  : IteratedHmac(hmac, rounds, progress);
    if (!SameBytes(value, expected))
        ThrowWrongKey();
}

SecretBytes ProvenPasswordKey(const ContainerParameters& parameters, xstring password)
{
    if (password.trim_and_collapse().empty())
        throw app_error(u"CScanner::GetKey : Attempt to use a zero-length password.");
    SecretBytes key =
        RequireHashFunction(parameters.algorithms.hash)->As<IPasswordHash>().PasswordToKey(password);
    CheckKey(parameters, parameters.key_check, key);
    return key;
}

ComponentPtr CbcCipher(const ContainerParameters& parameters, ByteView key)
{
    ComponentPtr cipher = RequireCipher(parameters.algorithms.cipher);
    cipher->As<ICipherParameters>().SetChainingMode(ChainingMode::Cbc);
    cipher->As<ICipherParameters>().SetKey(key);
    return cipher;
}

/// The key file's material, encrypted (not decrypted) under the password.
SecretBytes ProtectedKey(const ContainerParameters& parameters, const KeyMaterial& material)
{
    const ComponentPtr component = CbcCipher(
        parameters, ProvenPasswordKey(parameters, material.password.left(kLongestProtectedKeyPassword)));
    component->As<ICipherParameters>().SetIV(material.key_file_id.bytes);
    SecretBytes key = material.key;
    auto& cipher = component->As<IBlockCipher>();
    cipher.Init();
    cipher.Encrypt(key);
    return key;
}

KeyMaterial AskForMaterial(const ContainerParameters& parameters, const xstring& file_name)
{
    const KeyManager manager = CreateKeyManager();
    const PromptFlags flags = GetKeyPromptFlags(false) & ~prompt_flag::kLowercase;
    const auto key_file = [&](const Guid& identifier) {
        manager->PrepareKeyRequest(flags & ~prompt_flag::kNoBinaryKeys, identifier);
        return GetKeyFileMaterial(*manager, identifier);
    };

    const Guid& kind = parameters.key_kind;
    if (kind.is_null())
        return manager->AskKey(flags | prompt_flag::kNoYubikeys, file_name);
    if (kind == IDENT_PASSWORD)
        return {.kind = kind, .password = manager->PromptPassword(flags, file_name)};
    if (kind == IDENT_LOWERCASE_PASSWORD)
        return {.kind = kind,
                .password = manager->PromptPassword(flags | prompt_flag::kLowercase, file_name)};
    if (kind == IDENT_FILE_BASED_KEY)
        return {.kind = kind, .key = manager->AnswerFileKeyRequest()};
    if (kind == IDENT_BINARY_KEY)
        throw velkarn_error("ERR.RAW_BINARY_KEYS_UNSUPPORTED");
    if (kind == IDENT_INVALID_KEY)
        throw app_error(u"CScanner::GetKey : Got unexpected IDENT_INVALID_KEY.");
    if (kind == IDENT_PUBLIC_KEY)
        throw app_error(u"CScanner::GetKey : IDENT_PUBLIC_KEY is not supported.");
    if (kind != IDENT_PROTECTED_KEY)
        return key_file(kind);

    if (parameters.key_block.size() != Guid::kSize)
        ThrowInvalidContainer();
    KeyMaterial material = key_file(ByteReader(parameters.key_block).guid());
    material.kind = kind;
    material.password = manager->PromptPassword(flags, file_name);
    return material;
}

SecretBytes GetKey(const ContainerParameters& parameters, const xstring& file_name)
{
    KeyMaterial material = AskForMaterial(parameters, file_name);
    if (material.kind == IDENT_PASSWORD)
        return ProvenPasswordKey(parameters, material.password);
    if (material.kind == IDENT_LOWERCASE_PASSWORD)
        return ProvenPasswordKey(parameters, material.password.make_lower());
    if (material.kind == IDENT_PROTECTED_KEY)
        return ProtectedKey(parameters, material);
    CheckKey(parameters, parameters.key_check, material.key);
    return std::move(material.key);
}

/// A password guards the check value and the entries, which follow each other in the key block.
void UnlockYubikeyEntries(const ContainerParameters& parameters, const xstring& password,
                          YubikeyKeyRequest& request)
{
    const ComponentPtr cipher = CbcCipher(parameters, ProvenPasswordKey(parameters, password));
    BufferSink<SecretBytes> plain;
    auto& stream = cipher->As<ICipherStream>();
    try {
        stream.Init(CipherDirection::Decrypt, plain);
        stream.Write(request.records);
        stream.Done();
    } catch (const app_error&) {
        ThrowInvalidContainer();
    }
    ByteReader reader(plain.bytes, ThrowInvalidContainer);
    request.check_value = ToBytes(reader.bytes(parameters.algorithms.hash.size));
    request.records = ToBytes(reader.rest());
}

SecretBytes GetYubikeyKey(const ContainerParameters& parameters, const xstring& file_name)
{
    const KeyManager manager = CreateKeyManager();
    const ComponentPtr cipher = RequireCipher(parameters.algorithms.cipher);
    const ComponentPtr hmac = RequireHmac(parameters.algorithms.hash.class_id, {});
    ByteReader block(parameters.key_block, ThrowInvalidContainer);
    YubikeyKeyRequest request{.cipher = cipher.get(),
                              .hmac = hmac.get(),
                              .record_count = block.u16(),
                              .records = ToBytes(block.rest()),
                              .check_iterations = parameters.key_check_rounds,
                              .check_value = parameters.key_check};
    if (parameters.key_kind == IDENT_YUBIKEY_PASSWORD) {
        const PromptFlags flags = GetKeyPromptFlags(false) & ~prompt_flag::kLowercase;
        UnlockYubikeyEntries(parameters, manager->PromptPassword(flags, file_name), request);
    }

    const CipherSettings sizes = GetCipherSettings(*cipher);
    const std::size_t key_copy_size =
        (sizes.key_size + sizes.block_size - 1) / sizes.block_size * sizes.block_size;
    const std::size_t entry_size = sizeof(YubikeyEntry::serial) + kYubikeyChallengeSize + key_copy_size;
    if (request.record_count == 0 || request.records.size() / entry_size < request.record_count)
        ThrowInvalidContainer();

    YubikeyAnswer answer = manager->AnswerYubikeyRequest(request);
    if (answer.status == YubikeyAnswer::Status::Cancelled)
        throw user_abort();
    if (answer.status == YubikeyAnswer::Status::NoMatch)
        ThrowWrongKey();
    answer.key.resize(sizes.key_size);
    CheckKey(parameters, request.check_value, answer.key);
    return std::move(answer.key);
}

SecretBytes GetStorageKey(const ContainerParameters& parameters, const xstring& file_name)
{
    const auto& [cipher, compressor, hash] = parameters.algorithms;
    KeyBlockRecord answer = MatchStorageKey({}, MakeKeyParameters(hash, cipher), parameters.storage_key_block,
                                            file_name, key_rights::kDecrypt);
    if (!SameBytes(format8::ComputeKeyBlockTag(hash.class_id, answer.key, parameters.storage_key_block),
                   parameters.storage_key_block_tag))
        throw velkarn_error("VR.KEY_FORGED");
    if (!(answer.rights & key_rights::kDecrypt))
        throw velkarn_error("ERR.KEY_RIGHTS");
    return std::move(answer.key);
}

} // namespace

std::optional<SecretBytes> AcquireKey(const ContainerParameters& parameters, const xstring& file_name)
{
    if (parameters.is_format8())
        return GetStorageKey(parameters, file_name);

    const bool yubikey =
        parameters.key_kind == IDENT_YUBIKEY || parameters.key_kind == IDENT_YUBIKEY_PASSWORD;
    try {
        return yubikey ? GetYubikeyKey(parameters, file_name) : GetKey(parameters, file_name);
    } catch (const generic_error& error) {
        if (yubikey || !error.is_user_abort())
            GetPrompts().ShowMessage(GetMessageText("RECOVERY.TITLE"), error.message(), Severity::Error);
        return std::nullopt;
    }
}

} // namespace velkarn::recovery
