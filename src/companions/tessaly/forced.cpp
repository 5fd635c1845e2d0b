#include "companions/tessaly/forced.h"

#include "base/xsettings.h"

namespace velkarn::tessaly {

bool IsForced(const Setting& setting)
{
    xsettings file(setting.file, SETTINGS_LAYER::Forced);
    return (setting.node.empty() || file.open(setting.node)) && file.value_exists(setting.name);
}

} // namespace velkarn::tessaly
