#include "suite/switches.h"

#include "platform/process.h"
#include "suite/catalogue.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <limits>

namespace velkarn {
namespace {

constexpr std::uint64_t kLargestNumber = std::numeric_limits<std::int32_t>::max();

const switch_properties* FindRow(const SwitchTable& table, const xstring_nocase& name)
{
    for (const switch_properties& row : table.rows)
        if (name == xstring::from_native(row.name))
            return &row;
    return nullptr;
}

/// Errors show a switch with "/", whichever way it was typed.
xstring Shown(const xstring& token)
{
    return u"/" + token.substring(1);
}

std::uint32_t ParseNumber(const xstring& token)
{
    std::uint64_t number = 0;
    for (const char16_t digit : token) {
        if (digit < u'0' || digit > u'9')
            RaiseCommandLineError("COMMON.CMDLINE_INVALID_ARGUMENT", token);
        number = std::min(number * 10 + (digit - u'0'), kLargestNumber);
    }
    return static_cast<std::uint32_t>(number);
}

void SortAndDropRepeats(std::vector<xstring>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::stable_sort(list.begin(), list.end(), [](const xstring_nocase& left, const xstring& right) {
        return left.compare(right) < 0;
    });
}

/// Reads what belongs to the switch, and returns the position of the next one.
std::size_t ReadValue(const std::vector<xstring>& arguments, const SwitchTable& table, switch_value& value)
{
    const auto is_switch = [&](const xstring& token) {
        return token.starts_with(u'-') || (token.starts_with(u'/') && FindRow(table, token.substring(1)));
    };
    std::size_t next = value.position + 1;
    const SwitchKind kind = value.row->kind;
    if (kind == SwitchKind::Flag)
        return next;
    if (next == arguments.size())
        throw velkarn_error("COMMON.CMDLINE_MISSING_ARGUMENT");
    if (kind == SwitchKind::Number) {
        value.number = ParseNumber(arguments[next]);
        return next + 1;
    }
    if (is_switch(arguments[next]))
        RaiseCommandLineError("COMMON.CMDLINE_UNEXPECTED_SWITCH", Shown(arguments[next]));
    do
        value.texts.push_back(arguments[next++]);
    while (kind == SwitchKind::List && next < arguments.size() && !is_switch(arguments[next]));
    SortAndDropRepeats(value.texts);
    return next;
}

} // namespace

Switches::Switches(const std::vector<xstring>& arguments, const SwitchTable& table)
{
    for (std::size_t position = 0; position < arguments.size();) {
        const xstring& token = arguments[position];
        if (!token.starts_with(u'-') && !token.starts_with(u'/'))
            RaiseCommandLineError("COMMON.CMDLINE_UNEXPECTED_ARGUMENT", token);
        const switch_properties* row = FindRow(table, token.substring(1));
        if (!row)
            RaiseCommandLineError(table.unknown_switch_key, Shown(token));
        if (has(row->name))
            RaiseCommandLineError("COMMON.CMDLINE_DUPLICATE_SWITCH", Shown(token));
        for (const std::string_view other : row->conflicts)
            if (has(other))
                throw velkarn_error("COMMON.CMDLINE_CONFLICTING_SWITCHES");
        position = ReadValue(arguments, table, given_.emplace_back(switch_value{row, position}));
    }
}

Switches::Switches(int argc, char** argv, const SwitchTable& table)
    : Switches(GetArguments(argc, argv), table)
{
    char** const arguments = argv + 1;
    for (const switch_value& value : given_)
        if (value.row->kind == SwitchKind::Secret)
            platform::OverwriteArgument(arguments[value.position + 1]);
}

const switch_value* Switches::find(std::string_view name) const
{
    for (const switch_value& value : given_)
        if (value.row->name == name)
            return &value;
    return nullptr;
}

std::uint32_t Switches::number(std::string_view name) const
{
    const switch_value* value = find(name);
    return value ? value->number : 0;
}

xstring Switches::text(std::string_view name) const
{
    const switch_value* value = find(name);
    return value && !value->texts.empty() ? value->texts.front() : xstring();
}

std::vector<xstring> Switches::list(std::string_view name) const
{
    const switch_value* value = find(name);
    return value ? value->texts : std::vector<xstring>();
}

std::vector<xstring> GetArguments(int argc, const char* const* argv)
{
    std::vector<xstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(xstring::from_native(argv[i]));
    return arguments;
}

void RaiseCommandLineError(const xstring& key, const xstring& argument)
{
    throw app_error(GetMessageText(key, argument));
}

} // namespace velkarn
