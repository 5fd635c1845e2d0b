#include "base/item_names.h"

#include "base/format.h"
#include "base/path.h"

namespace dori {

bool IsValidName(const xstring& name)
{
    // Judged on the bytes that would reach the disk.
    const NarrowText bytes = name.native();
    return !bytes.empty() && bytes != "." && bytes != ".." && bytes.find('/') == bytes.npos &&
           bytes.find('\0') == bytes.npos && name.view().find(u'\0') == name.view().npos;
}

xstring VersionedName(const xstring& name, const std::function<bool(const xstring&)>& taken)
{
    const xstring base = GetFileBaseName(name);
    for (unsigned number = 2;; ++number) {
        xstring candidate = Format(u"%s (%u)%s", base, number, name.substring(base.length()));
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace dori
