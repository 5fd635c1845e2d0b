#include "keys/server/hand_over.h"

#include "base/byte_io.h"
#include "platform/broadcast.h"

namespace velkarn::key_server {
namespace {

constexpr std::uint32_t kItemReferenceTag = 0x050B3E01;
constexpr int kReceiverTimeoutMs = 200;

} // namespace

void CellarinActivate(CellarinActivation activation) noexcept
{
    const std::array<std::uint8_t, 2> payload = {activation.sticky, activation.show};
    platform::PostBroadcast(kActivateBroadcast, payload);
}

std::optional<CellarinActivation> ParseActivation(ByteView payload)
{
    if (payload.size() != 2)
        return std::nullopt;
    return CellarinActivation{.sticky = payload[0] != 0, .show = payload[1] != 0};
}

void AnnounceCellarinActivated()
{
    platform::PostBroadcast(kActivatedBroadcast);
}

void SendItemToPasswordControls(const ItemReference& reference)
{
    ByteWriter payload;
    payload.u32(kItemReferenceTag).bytes(reference.Serialize());
    platform::PostBroadcast(kPasswordControlBroadcast, payload.view(), kReceiverTimeoutMs);
}

std::optional<ItemReference> ParseSentItem(ByteView payload)
{
    ByteReader reader(payload);
    if (payload.size() != sizeof kItemReferenceTag + ItemReference::kSize ||
        reader.u32() != kItemReferenceTag)
        return std::nullopt;
    return ItemReference::Parse(reader.rest());
}

} // namespace velkarn::key_server
