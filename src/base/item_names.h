#pragma once

#include "base/xstring.h"

#include <functional>

namespace dori {

/// Whether it names one entry of a folder: it is not empty, "." or "..", and holds no "/" or NUL.
bool IsValidName(const xstring& name);
/// The first "name (N).ext", from 2, that is not taken.
xstring VersionedName(const xstring& name, const std::function<bool(const xstring&)>& taken);

} // namespace dori
