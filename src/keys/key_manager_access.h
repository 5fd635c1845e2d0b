#pragma once

#include "components/component.h"
#include "components/key_manager.h"

namespace velkarn {

/// Owns a key manager component.
class KeyManager {
public:
    explicit KeyManager(ComponentPtr component);

    IKeyManager* operator->() const { return manager_; }
    IKeyManager& operator*() const { return *manager_; }
    IKeyManagerOptions& options() const { return component_->As<IKeyManagerOptions>(); }

private:
    ComponentPtr component_;
    IKeyManager* manager_;
};

/// With the default key file of the settings. Throws "ERR.NO_KEY_MANAGER".
KeyManager CreateKeyManager();

/// The flags that the Key Manager settings ask for.
PromptFlags GetKeyPromptFlags(bool new_key);

/// The material of the key file at `path`; throws "KM.ERR_NOT_KEY_FILE" when it is none.
KeyMaterial ReadKeyFileMaterial(IKeyManager& manager, const xstring& path);
/// The material of a key file that the manager has at hand.
KeyMaterial GetKeyFileMaterial(const IKeyManager& manager, const Guid& identifier);

} // namespace velkarn
