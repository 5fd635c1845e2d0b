#include "suite/options.h"

#include "base/xsettings.h"
#include "suite/folders.h"
#include "suite/option_tables.h"

#include <atomic>

namespace velkarn {
namespace {

struct Layer {
    OptionLayer option;
    SETTINGS_LAYER store;
};

constexpr Layer kStrongestFirst[] = {{OptionLayer::Forced, SETTINGS_LAYER::Forced},
                                     {OptionLayer::User, SETTINGS_LAYER::User},
                                     {OptionLayer::Default, SETTINGS_LAYER::Default}};

std::atomic<bool> folders_set{false};

void EnsureSettingsDirs()
{
    if (!folders_set)
        InitSettingsDirs();
}

template <class Value>
Value Read(const Setting& setting, OptionLayer wanted, Value (xsettings::*get)(const xstring&) const,
           Value fallback)
{
    EnsureSettingsDirs();
    for (const Layer layer : kStrongestFirst) {
        if (wanted != OptionLayer::All && wanted != layer.option)
            continue;
        xsettings file(setting.file, layer.store);
        if ((setting.node.empty() || file.open(setting.node)) && file.value_exists(setting.name))
            return (file.*get)(setting.name);
    }
    return fallback;
}

template <class Setter, class Value>
void Write(const Setting& setting, Setter set, const Value& value)
{
    EnsureSettingsDirs();
    xsettings file(setting.file);
    if (!setting.node.empty())
        file.create(setting.node);
    (file.*set)(setting.name, value);
}

template <class Id>
Setting PlaceOf(Id id)
{
    const OptionPlace& place = FindOption(id).place;
    return {place.file, place.node, place.name};
}

} // namespace

void InitSettingsDirs()
{
    for (const Layer layer : kStrongestFirst)
        SetSettingsDir(GetSettingsDir(layer.option), layer.store);
    folders_set = true;
}

bool GetBooleanSetting(const Setting& setting, bool fallback, OptionLayer layer)
{
    return Read(setting, layer, &xsettings::get_boolean_value, fallback);
}

void SetBooleanSetting(const Setting& setting, bool value)
{
    Write(setting, &xsettings::set_boolean_value, value);
}

bool GetBooleanOption(BooleanOption id, OptionLayer layer)
{
    return GetBooleanSetting(PlaceOf(id), FindOption(id).fallback, layer);
}

void SetBooleanOption(BooleanOption id, bool value)
{
    SetBooleanSetting(PlaceOf(id), value);
}

std::int32_t GetIntegerSetting(const Setting& setting, std::int32_t fallback, OptionLayer layer)
{
    return Read(setting, layer, &xsettings::get_integer_value, fallback);
}

void SetIntegerSetting(const Setting& setting, std::int32_t value)
{
    Write(setting, &xsettings::set_integer_value, value);
}

std::int32_t GetIntegerOption(IntegerOption id, OptionLayer layer)
{
    return GetIntegerSetting(PlaceOf(id), FindOption(id).fallback, layer);
}

void SetIntegerOption(IntegerOption id, std::int32_t value)
{
    SetIntegerSetting(PlaceOf(id), value);
}

xstring GetStringSetting(const Setting& setting, const xstring& fallback, OptionLayer layer)
{
    return Read(setting, layer, &xsettings::get_string_value, fallback);
}

void SetStringSetting(const Setting& setting, const xstring& value)
{
    Write(setting, &xsettings::set_string_value, value);
}

xstring GetStringOption(StringOption id, OptionLayer layer)
{
    return GetStringSetting(PlaceOf(id), FindOption(id).fallback, layer);
}

void SetStringOption(StringOption id, const xstring& value)
{
    SetStringSetting(PlaceOf(id), value);
}

Bytes GetBinarySetting(const Setting& setting)
{
    return ToBytes(Read(setting, OptionLayer::All, &xsettings::get_binary_value, xdatablock()));
}

void SetBinarySetting(const Setting& setting, ByteView value)
{
    Write(setting, &xsettings::set_binary_value, xdatablock(value));
}

Bytes GetBinaryOption(BinaryOption id)
{
    return GetBinarySetting(PlaceOf(id));
}

void SetBinaryOption(BinaryOption id, ByteView value)
{
    SetBinarySetting(PlaceOf(id), value);
}

} // namespace velkarn
