#include "base/check.h"

#include "base/error.h"

namespace dori {

void ThrowErrno(int error, std::u16string_view prefix, std::u16string_view subject)
{
    throw win_error::from_errno(error, xstring(prefix) + subject);
}

} // namespace dori
