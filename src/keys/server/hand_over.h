#pragma once

#include "components/key_material.h"

#include <optional>

/// What Cellarin and the key dialogs of other programs tell each other. The names are those of broadcasts
/// (platform/broadcast.h).
namespace velkarn::key_server {

/// Shows or hides Cellarin's window; carries a CellarinActivation.
inline constexpr const char* kActivateBroadcast = "CELLARIN_ACTIVATE_MSG";
/// Cellarin has started to serve keys; carries nothing.
inline constexpr const char* kActivatedBroadcast = "WM_CELLARIN_ACTIVATED_MSG";
/// Hands an item to every open password field.
inline constexpr const char* kPasswordControlBroadcast = "VrapiPasswordControl";

/// "Velkarn Secure Key" on the clipboard and in a drag: a serialized ItemReference.
inline constexpr const char* kSecureKeyMimeType = "application/x-velkarn-secure-key";

struct CellarinActivation {
    bool sticky = false; ///< The user's own wish, which outlasts a key dialog.
    bool show = false;

    bool operator==(const CellarinActivation&) const = default;
};

void CellarinActivate(CellarinActivation activation) noexcept;
std::optional<CellarinActivation> ParseActivation(ByteView payload);

void AnnounceCellarinActivated();

/// Waits a short while for a field that is busy.
void SendItemToPasswordControls(const ItemReference& reference);
std::optional<ItemReference> ParseSentItem(ByteView payload);

} // namespace velkarn::key_server
