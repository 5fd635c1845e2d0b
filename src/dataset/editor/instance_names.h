#pragma once

/// The names by which a running Dastrel is found and brought forward.
namespace velkarn::dastrel {

inline constexpr const char* kInstanceLock = "DASTREL_ACTIVATE_ME_MUTEX";
inline constexpr const char* kActivateMessage = "DASTREL_ACTIVATE_ME_MSG";

} // namespace velkarn::dastrel
