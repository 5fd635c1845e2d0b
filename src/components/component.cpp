#include "components/component.h"

#include "base/error.h"

namespace velkarn {

void IVelkarnComponent::ThrowMissingInterface() const
{
    throw app_error(u"The component \"%s\" does not offer the requested interface.", GetName());
}

} // namespace velkarn
