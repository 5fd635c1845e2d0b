#include "base/file_attributes.h"

#include "platform/file_io.h"

namespace dori {

void CopyAttributes(int to, int from, const FileStatus& status)
{
    for (const std::string& name : platform::ListUserAttributes(from).value_or({}))
        if (const auto value = platform::GetUserAttribute(from, name))
            (void)platform::SetUserAttribute(to, name, *value);
    (void)platform::SetMode(to, status.mode & kPermissionBits);
    (void)platform::SetTimes(to, status.modified, status.accessed);
}

} // namespace dori
