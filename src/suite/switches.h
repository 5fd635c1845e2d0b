#pragma once

#include "base/xstring.h"

#include <cstdint>
#include <string_view>
#include <vector>

/// The command-line parser. "-" always starts a switch. "/" does where a switch is expected; where a value
/// may stand it does only before a name of the table, so that absolute paths are values. Names are
/// case-blind.
namespace velkarn {

enum class SwitchKind {
    Flag,
    Number,
    String,
    Secret, ///< A string that is wiped from the process's argument list.
    List,
};

struct switch_properties {
    std::string_view name;
    SwitchKind kind = SwitchKind::Flag;
    std::vector<std::string_view> conflicts{}; ///< Switches that must not have come before this one.
};

struct SwitchTable {
    std::vector<switch_properties> rows;
    const char* unknown_switch_key = "COMMON.CMDLINE_UNKNOWN_SWITCH";
};

struct switch_value {
    const switch_properties* row = nullptr;
    std::size_t position = 0; ///< Of the switch among the arguments.
    std::uint32_t number = 0;
    std::vector<xstring> texts{};
};

/// The switches that were given, asked for by their names as the table spells them. The table must outlive
/// it.
class Switches {
public:
    /// `arguments` are those after the program's name. Throws when they do not fit the table.
    Switches(const std::vector<xstring>& arguments, const SwitchTable& table);
    /// From main's arguments; overwrites the values of Secret switches in them.
    Switches(int argc, char** argv, const SwitchTable& table);

    bool has(std::string_view name) const { return find(name) != nullptr; }
    /// 0, or empty, for a switch that was not given.
    std::uint32_t number(std::string_view name) const;
    xstring text(std::string_view name) const;
    /// Sorted, each value once.
    std::vector<xstring> list(std::string_view name) const;

private:
    const switch_value* find(std::string_view name) const;

    std::vector<switch_value> given_;
};

/// The arguments after the program's name.
std::vector<xstring> GetArguments(int argc, const char* const* argv);

/// Throws app_error with the catalogue text of `key`, formatted with the argument.
[[noreturn]] void RaiseCommandLineError(const xstring& key, const xstring& argument);

} // namespace velkarn
