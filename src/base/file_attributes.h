#pragma once

#include "base/file_system.h"

namespace dori {

/// Read, write and execute for owner, group and others: what a copy takes over of a mode.
inline constexpr unsigned kPermissionBits = 0777;

/// Gives the open file or folder `to` the user attributes of `from`, and the permissions and times of
/// `status`, as far as its file system has a place for them.
void CopyAttributes(int to, int from, const FileStatus& status);

} // namespace dori
