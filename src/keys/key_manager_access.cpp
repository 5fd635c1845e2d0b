#include "keys/key_manager_access.h"

#include "components/key_identifiers.h"
#include "components/loader.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn {

KeyManager::KeyManager(ComponentPtr component)
    : component_(std::move(component)), manager_(&component_->As<IKeyManager>())
{}

KeyManager CreateKeyManager()
{
    ComponentPtr component = CreateComponent(class_id::kKeyManager);
    if (!component)
        throw velkarn_error("ERR.NO_KEY_MANAGER");
    KeyManager manager(std::move(component));
    if (GetBooleanOption(BooleanOption::EnableDefaultKey))
        manager->SetDefaultKeyFile(GetStringOption(StringOption::DefaultKeyFile));
    return manager;
}

PromptFlags GetKeyPromptFlags(bool new_key)
{
    using enum BooleanOption;
    using namespace prompt_flag;
    const auto on = [](BooleanOption option) { return GetBooleanOption(option); };
    const auto user_on = [](BooleanOption option) { return GetBooleanOption(option, OptionLayer::User); };

    PromptFlags flags = 0;
    if (user_on(PasswordForcedState))
        flags |= user_on(PasswordForcedShown) ? kPasswordShown : kPasswordHidden;
    if (!new_key)
        flags |= kExistingKey;
    else if (on(ReenteringPolicySpecified) && on(ForcedReenter))
        flags |= kForceReenter;
    if (!on(EnableBinaryKeys))
        flags |= kNoBinaryKeys;
    if (!on(EnableYubikeys))
        flags |= kNoYubikeys;
    if (!on(EnableDefaultKey))
        flags |= kNoDefaultKey;
    if (!on(EnableDriveScan))
        flags |= kNoDriveScan;
    if (on(IgnoreExtensions))
        flags |= kIgnoreExtensions;
    if (on(RecurseSubdirs))
        flags |= kRecurseSubdirs;
    if (user_on(VirtualKeyboardForcedState))
        flags |= user_on(VirtualKeyboardForcedShown) ? kVirtualKeyboardShown : kVirtualKeyboardHidden;
    return flags;
}

KeyMaterial ReadKeyFileMaterial(IKeyManager& manager, const xstring& path)
{
    const Guid identifier = manager.IdentifyKeyFile(path);
    if (identifier == IDENT_INVALID_KEY)
        throw velkarn_error("KM.ERR_NOT_KEY_FILE", path);
    return GetKeyFileMaterial(manager, identifier);
}

KeyMaterial GetKeyFileMaterial(const IKeyManager& manager, const Guid& identifier)
{
    KeyMaterial material;
    material.kind = material.key_file_id = identifier;
    material.key = manager.ReadKeyMaterial(identifier);
    material.key_file = manager.GetKeyName(identifier);
    return material;
}

} // namespace velkarn
