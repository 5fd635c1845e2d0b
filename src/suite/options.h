#pragma once

#include "base/bytes.h"
#include "base/xstring.h"
#include "suite/option_ids.h"

#include <cstdint>

/// Reads take the forced value, then the user's, then the shipped default, then the built-in one. Writes go
/// to the user's file at once. A stored value of another kind, or a damaged file, throws.
namespace velkarn {

enum class OptionLayer { All, User, Default, Forced };

bool GetBooleanOption(BooleanOption id, OptionLayer layer = OptionLayer::All);
std::int32_t GetIntegerOption(IntegerOption id, OptionLayer layer = OptionLayer::All);
xstring GetStringOption(StringOption id, OptionLayer layer = OptionLayer::All);
/// Empty when no layer holds it.
Bytes GetBinaryOption(BinaryOption id);

void SetBooleanOption(BooleanOption id, bool value);
void SetIntegerOption(IntegerOption id, std::int32_t value);
void SetStringOption(StringOption id, const xstring& value);
void SetBinaryOption(BinaryOption id, ByteView value);

/// A value that is not in the option tables: {"Browser", "Settings\\General", "Width"}.
struct Setting {
    xstring file;
    xstring node; ///< Backslashes separate the levels; empty for the root.
    xstring name;
};

bool GetBooleanSetting(const Setting& setting, bool fallback, OptionLayer layer = OptionLayer::All);
std::int32_t GetIntegerSetting(const Setting& setting, std::int32_t fallback,
                               OptionLayer layer = OptionLayer::All);
xstring GetStringSetting(const Setting& setting, const xstring& fallback,
                         OptionLayer layer = OptionLayer::All);
Bytes GetBinarySetting(const Setting& setting);

void SetBooleanSetting(const Setting& setting, bool value);
void SetIntegerSetting(const Setting& setting, std::int32_t value);
void SetStringSetting(const Setting& setting, const xstring& value);
void SetBinarySetting(const Setting& setting, ByteView value);

/// Tells the settings store where its three layers lie. The first use of an option does this by itself.
void InitSettingsDirs();

} // namespace velkarn
