#include "base/guid.h"

#include "base/format.h"

namespace dori {
namespace {

/// The bytes in the order of the text form; `kDash` stands between the groups.
constexpr int kDash = -1;
constexpr int kTextOrder[] = {3,     2, 1, 0,     kDash, 5,  4,  kDash, 7,  6,
                              kDash, 8, 9, kDash, 10,    11, 12, 13,    14, 15};

} // namespace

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
