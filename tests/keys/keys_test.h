#pragma once

#include "base/encoders.h"
#include "components/algorithms.h"
#include "engines/engines.h"
#include "keys/key_file.h"
#include "keys/storage_key.h"
#include "suite/catalogue.h"
#include "suite/options.h"
#include "support/core/files.h"
#include "support/keys/scripted_key_prompts.h"
#include "support/keys/stand_in_yubikey.h"
#include "support/prompts/scripted_prompts.h"

#include <gmock/gmock.h>

namespace test {

using namespace velkarn;

/// Without password stretching, which would only slow the tests down.
inline constexpr KeyParameters kParameters{.hash_class = class_id::kSha256,
                                           .hash_size = 32,
                                           .hash_passes = 1,
                                           .hash_scheme = hash_scheme::kPlain,
                                           .cipher_class = class_id::kAes,
                                           .cipher_key_size = 32,
                                           .cipher_block_size = 16};

inline SecretBytes Hex(const xstring& digits)
{
    return HexToBinary(digits).value();
}

inline SecretBytes Secret(std::string_view bytes)
{
    return ToSecretBytes(AsBytes(bytes));
}

/// The text of what the call throws.
template <class Call>
xstring ErrorOf(Call&& call)
{
    try {
        call();
    } catch (const generic_error& error) {
        return error.message();
    }
    return "(nothing was thrown)";
}

class KeysTest : public testing::Test {
protected:
    KeysTest()
    {
        RegisterEngines();
        SetBooleanOption(BooleanOption::EnableDriveScan, false);
    }

    ~KeysTest() override { EXPECT_TRUE(user_.answers.empty()) << "An expected key prompt did not come."; }

    xstring PathOf(std::string_view name) const { return xstring::from_native(folder_ / name); }

    xstring NewFile(std::string_view name, std::string_view contents) const
    {
        WriteFile(folder_ / name, contents);
        return PathOf(name);
    }

    xstring NewKeyFile(std::string_view name) const
    {
        CreateKeyFile(PathOf(name));
        return PathOf(name);
    }

    static KeyBlockRecord Create(const KeyCallback& callback = {})
    {
        return CreateStorageKey(callback, kParameters, "file.edc");
    }

    static KeyBlockRecord Match(const KeyBlockRecord& created, const KeyCallback& callback = {})
    {
        return MatchStorageKey(callback, kParameters, created.stored_block, "file.edc");
    }

    TempDir folder_;
    ScriptedPrompts boxes_;
    ScriptedKeyPrompts user_;
    StandInYubikey yubikey_;
};

} // namespace test
