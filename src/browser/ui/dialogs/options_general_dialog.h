#pragma once

#include <array>
#include <functional>

namespace velkarn::browser {

/// By the index that "Inactivity Interval" holds; 0 means never.
inline constexpr std::array kInactivityMinutes{0, 5, 10, 15, 20, 30, 45, 60};

/// What takes effect in the running program at once.
struct GeneralOptionsEffects {
    std::function<void(int index)> set_inactivity_interval;
    std::function<void()> forget_passwords;
    std::function<void()> forget_recent;
};

/// The modal dialog "generalOptionsDialog".
void ShowGeneralOptions(const GeneralOptionsEffects& effects);

} // namespace velkarn::browser
