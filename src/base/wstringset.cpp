#include "base/wstringset.h"

#include <algorithm>

namespace dori {

void wstringset::assign(const char16_t* list)
{
    std::vector<xstring> members;
    for (; list && *list; list += members.back().length() + 1)
        members.emplace_back(list);
    members_ = std::move(members);
}

void wstringset::insert(int position, const xstring& text)
{
    if (!text.empty())
        members_.insert(members_.begin() + std::clamp(position, 0, count()), text);
}

int wstringset::length() const
{
    int units = 1;
    for (const xstring& member : members_)
        units += member.length() + 1;
    return std::max(units, 2);
}

} // namespace dori
