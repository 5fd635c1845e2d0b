#pragma once

#include "components/key_manager.h"

/// Both keep asking for the YubiKey until it answers or the user gives up.
namespace velkarn {

/// A fresh challenge and its response, in the form that key blocks or the older formats need.
/// Throws user_abort.
YubikeyEntry EnrolYubikey(bool for_key_block);

YubikeyAnswer UnlockWithYubikey(const YubikeyKeyRequest& request);

} // namespace velkarn
