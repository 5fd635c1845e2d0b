#include "engines/crypto/classes.h"

#include "base/error.h"

namespace velkarn::crypto {

void Component::CheckParameter(bool possible, const char16_t* what, std::uint32_t value) const
{
    if (!possible)
        throw app_error(u"%s does not support %s %u.", GetName(), xstring(what), value);
}

} // namespace velkarn::crypto
