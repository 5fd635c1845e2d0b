#pragma once

#include "base/bytes.h"
#include "base/xstring.h"

#include <memory>
#include <optional>

namespace dori {
class xsettings;
}

/// Where a program keeps the state of its windows. Losing that is never worth an error: no operation here
/// throws, and a file that cannot be read or written holds nothing.
namespace velkarn {

/// Keys and values over a settings file of the user's layer. It stands on a key, at first the root; paths are
/// relative to that key, with backslashes.
class SettingsAdapter {
public:
    explicit SettingsAdapter(const xstring& file);
    ~SettingsAdapter();

    bool CreateKey(const xstring& path);
    /// Stays where it is when the key is missing.
    bool Open(const xstring& path);
    /// Says whether there was something to delete.
    bool DeleteValue(const xstring& name);

    bool WriteInt(const xstring& name, int value);
    bool WriteString(const xstring& name, const xstring& value);
    bool WriteBinary(const xstring& name, ByteView value);
    /// Nothing for a value that is missing or of another kind.
    std::optional<int> ReadInt(const xstring& name) const;
    std::optional<xstring> ReadString(const xstring& name) const;
    std::optional<Bytes> ReadBinary(const xstring& name) const;

private:
    bool HasValue(const xstring& name) const;

    std::unique_ptr<xsettings> settings_;
};

/// A program's values by section and name: `Workspace("Velkarn Browser",
/// "Browser").GetInt("Settings\\General", "Remember Recent", 1)`. Cheap to copy; any thread.
class Workspace {
public:
    Workspace(xstring file, const xstring& application);

    int GetInt(const xstring& section, const xstring& name, int fallback) const;
    xstring GetString(const xstring& section, const xstring& name, const xstring& fallback = {}) const;
    /// Empty when missing.
    Bytes GetBinary(const xstring& section, const xstring& name) const;

    bool WriteInt(const xstring& section, const xstring& name, int value) const;
    bool WriteString(const xstring& section, const xstring& name, const xstring& value) const;
    bool WriteBinary(const xstring& section, const xstring& name, ByteView value) const;
    bool DeleteValue(const xstring& section, const xstring& name) const;

private:
    xstring KeyOf(const xstring& section) const;

    xstring file_;
    xstring root_;
};

} // namespace velkarn
