#pragma once

#include "ui/settings_adapter.h"

namespace velkarn::tokmere {

inline constexpr char16_t kMainWindowSection[] = u"Main Window";

inline Workspace TokmereSettings()
{
    return {u"Tokmere", u"Tokmere"};
}

} // namespace velkarn::tokmere
