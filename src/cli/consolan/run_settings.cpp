#include "cli/consolan/run_settings.h"

#include "base/system.h"
#include "shred/shred_options.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

#include <algorithm>

namespace velkarn::consolan {
namespace {

bool HasAny(const Switches& switches, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return switches.has(name); });
}

KeyPreset DecodeKey(const Switches& switches)
{
    KeyPreset key{.password = switches.text("P").trim_and_collapse()};
    if (HasAny(switches, {"Ky", "Kd"})) {
        key.yubikey = key.password.empty() ? YubikeyUse::Alone : YubikeyUse::WithPassword;
        key.yubikey_file = switches.text("Kd");
    } else if (switches.has("Kh") && !switches.has("P")) {
        key.key_name = switches.text("Kh").trim_and_collapse();
    } else {
        key.key_file = switches.text("K");
    }
    return key;
}

ErrorPolicy DecodeErrorPolicy(const Switches& switches)
{
    if (switches.has("G"))
        return ErrorPolicy::Ignore;
    return switches.has("Ga") ? ErrorPolicy::Ask : ErrorPolicy::Abort;
}

std::optional<ReplacePolicy> DecodeReplacePolicy(const Switches& switches)
{
    using enum ReplacePolicy;
    for (const auto& [name, policy] :
         {std::pair{"Y", Replace}, {"Ya", Ask}, {"Yn", Skip}, {"Yo", ReplaceOlder}, {"Yv", Versioned}})
        if (switches.has(name))
            return policy;
    return std::nullopt;
}

} // namespace

RunSettings DecodeSwitches(const Switches& switches)
{
    const bool own_key = HasAny(switches, {"K", "Kd", "Ky", "P"});
    if (own_key && HasAny(switches, {"E", "B", "Fe"}) && GetBooleanOption(BooleanOption::FromCellarinOnly))
        throw velkarn_error("CONSOLAN.ERR_CELLARIN_ONLY");

    const bool would_ask = !(own_key || switches.has("Kh")) || HasAny(switches, {"Ga", "Ya"});
    if (would_ask && IsSystemAccount())
        throw velkarn_error("CONSOLAN.ERR_LOCAL_SYSTEM");

    const std::uint32_t passes = switches.number("S");
    if (switches.has("S") && (passes < 1 || passes > kMaxPasses))
        throw velkarn_error::formatted("CONSOLAN.ERR_SHREDDING_PASSES", 1u, kMaxPasses);

    return {switches, DecodeKey(switches), DecodeErrorPolicy(switches), DecodeReplacePolicy(switches)};
}

} // namespace velkarn::consolan
