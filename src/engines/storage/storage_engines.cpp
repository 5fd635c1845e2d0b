#include "engines/storage/storage_engines.h"

#include "components/loader.h"
#include "engines/storage/agent.h"
#include "engines/storage/object_store.h"

namespace velkarn {

void RegisterStorageEngines()
{
    const auto add = [](const Guid& id, ComponentKind kind, const xstring& name, auto create) {
        RegisterComponent({id, kind, name, [=] { return create(id, name); }});
    };
    add(class_id::kFormat8Handler, ComponentKind::StorageHandler, u"Secure Storage",
        storage::CreateObjectStore);
    // YubiKey lists ask for this class. What it writes is format 8 all the same.
    add(class_id::kFormat7Handler, ComponentKind::StorageHandler, u"Secure Storage 7",
        storage::CreateObjectStore);
    add(class_id::kContainerAgent, ComponentKind::StorageAgent, u"Container", storage::CreateAgent);
    add(class_id::kBackupAgent, ComponentKind::StorageAgent, u"Backup", storage::CreateAgent);
}

} // namespace velkarn
