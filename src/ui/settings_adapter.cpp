#include "ui/settings_adapter.h"

#include "base/error.h"
#include "base/xsettings.h"

namespace velkarn {
namespace {

/// The operation's result, or else false or nothing. One without a result gives true.
template <class Operation>
auto Try(xsettings* settings, Operation operation)
{
    using Result = decltype(operation());
    if constexpr (std::is_void_v<Result>) {
        return Try(settings, [&] { return operation(), true; });
    } else {
        try {
            return settings ? operation() : Result();
        } catch (const generic_error&) {
            return Result();
        }
    }
}

} // namespace

SettingsAdapter::SettingsAdapter(const xstring& file)
{
    try {
        settings_ = std::make_unique<xsettings>(file);
    } catch (const generic_error&) {
    }
}

SettingsAdapter::~SettingsAdapter() = default;

bool SettingsAdapter::CreateKey(const xstring& path)
{
    return Try(settings_.get(), [&] { settings_->create(path); });
}

bool SettingsAdapter::Open(const xstring& path)
{
    return Try(settings_.get(), [&] { return settings_->open(path); });
}

bool SettingsAdapter::HasValue(const xstring& name) const
{
    return Try(settings_.get(), [&] { return settings_->value_exists(name); });
}

bool SettingsAdapter::DeleteValue(const xstring& name)
{
    return HasValue(name) &&
           Try(settings_.get(), [&] { settings_->delete_value(xstring(name).trim_and_collapse()); });
}

bool SettingsAdapter::WriteInt(const xstring& name, int value)
{
    return Try(settings_.get(), [&] { settings_->set_integer_value(name, value); });
}

bool SettingsAdapter::WriteString(const xstring& name, const xstring& value)
{
    return Try(settings_.get(), [&] { settings_->set_string_value(name, value); });
}

bool SettingsAdapter::WriteBinary(const xstring& name, ByteView value)
{
    return Try(settings_.get(), [&] { settings_->set_binary_value(name, xdatablock(value)); });
}

std::optional<int> SettingsAdapter::ReadInt(const xstring& name) const
{
    return Try(settings_.get(), [&] { return settings_->find_integer_value(name); });
}

std::optional<xstring> SettingsAdapter::ReadString(const xstring& name) const
{
    return Try(settings_.get(), [&] { return settings_->find_string_value(name); });
}

std::optional<Bytes> SettingsAdapter::ReadBinary(const xstring& name) const
{
    const auto block = Try(settings_.get(), [&] { return settings_->find_binary_value(name); });
    if (!block)
        return std::nullopt;
    return Bytes(block->data(), block->data() + block->size());
}

Workspace::Workspace(xstring file, const xstring& application)
    : file_(std::move(file)), root_(u"SOFTWARE\\Ombrelik\\Velkarn\\" + application + u"\\Workspace")
{}

int Workspace::GetInt(const xstring& section, const xstring& name, int fallback) const
{
    SettingsAdapter store(file_);
    return store.Open(KeyOf(section)) ? store.ReadInt(name).value_or(fallback) : fallback;
}

xstring Workspace::GetString(const xstring& section, const xstring& name, const xstring& fallback) const
{
    SettingsAdapter store(file_);
    return store.Open(KeyOf(section)) ? store.ReadString(name).value_or(fallback) : fallback;
}

Bytes Workspace::GetBinary(const xstring& section, const xstring& name) const
{
    SettingsAdapter store(file_);
    return store.Open(KeyOf(section)) ? store.ReadBinary(name).value_or(Bytes()) : Bytes();
}

// Every write is a synced save and a broadcast, and most of them repeat what is stored.

bool Workspace::WriteInt(const xstring& section, const xstring& name, int value) const
{
    SettingsAdapter store(file_);
    return store.CreateKey(KeyOf(section)) && (store.ReadInt(name) == value || store.WriteInt(name, value));
}

bool Workspace::WriteString(const xstring& section, const xstring& name, const xstring& value) const
{
    SettingsAdapter store(file_);
    return store.CreateKey(KeyOf(section)) &&
           (store.ReadString(name) == value || store.WriteString(name, value));
}

bool Workspace::WriteBinary(const xstring& section, const xstring& name, ByteView value) const
{
    SettingsAdapter store(file_);
    return store.CreateKey(KeyOf(section)) &&
           (store.ReadBinary(name) == Bytes(value.begin(), value.end()) || store.WriteBinary(name, value));
}

bool Workspace::DeleteValue(const xstring& section, const xstring& name) const
{
    SettingsAdapter store(file_);
    return store.Open(KeyOf(section)) && store.DeleteValue(name);
}

xstring Workspace::KeyOf(const xstring& section) const
{
    return section.empty() ? root_ : root_ + u'\\' + section;
}

} // namespace velkarn
