#pragma once

#include "ui/settings_adapter.h"

namespace velkarn::dastrel {

inline Workspace DastrelSettings()
{
    return {u"Dastrel", u"Dastrel"};
}

} // namespace velkarn::dastrel
