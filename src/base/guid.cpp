#include "base/guid.h"

#include "base/format.h"

#include <charconv>

namespace dori {
namespace {

/// The bytes in the order of the text form; `kDash` stands between the groups.
constexpr int kDash = -1;
constexpr int kTextOrder[] = {3,     2, 1, 0,     kDash, 5,  4,  kDash, 7,  6,
                              kDash, 8, 9, kDash, 10,    11, 12, 13,    14, 15};

} // namespace

std::optional<Guid> Guid::parse(const xstring& text)
{
    const NarrowText narrow = text.native();
    std::string_view rest = narrow;
    if (rest.starts_with('{') && rest.ends_with('}'))
        rest = rest.substr(1, rest.size() - 2);

    Guid id;
    for (const int index : kTextOrder) {
        const std::size_t size = index == kDash ? 1 : 2;
        if (rest.size() < size)
            return std::nullopt;
        const char* end = rest.data() + size;
        if (index == kDash ? rest[0] != '-'
                           : std::from_chars(rest.data(), end, id.bytes[index], 16).ptr != end)
            return std::nullopt;
        rest.remove_prefix(size);
    }
    return rest.empty() ? std::optional(id) : std::nullopt;
}

xstring Guid::text() const
{
    xstring text = u"{";
    for (const int index : kTextOrder)
        text += index == kDash ? xstring(u"-") : Format(u"%02X", bytes[index]);
    return text + u'}';
}

bool IsPredefinedGuid(const Guid& id)
{
    return id.bytes[0] != 0 && IsAllZero(ByteView(id.bytes).subspan(1));
}

} // namespace dori
