#pragma once

#include "components/class_ids.h"
#include "components/component.h"

#include <functional>
#include <vector>

// The loader is a table that RegisterEngines() fills at start-up. All of it is thread-safe.
namespace velkarn {

struct ComponentClass {
    Guid id;
    ComponentKind kind;
    xstring name;
    std::function<ComponentPtr()> create;
};

/// Adds a class, or replaces the one that has the same identifier.
void RegisterComponent(ComponentClass entry);
bool IsComponentRegistered(const Guid& id);

/// Null when there is no such class.
ComponentPtr CreateComponent(const Guid& id);
/// Null also when the class is of another kind: for identifiers that come from files.
ComponentPtr CreateComponent(const Guid& id, ComponentKind kind);
/// By display name, whatever its case; null when there is none.
ComponentPtr CreateComponent(ComponentKind kind, const xstring& name);

/// The classes of one kind, in the order of their registration.
std::vector<Guid> GetComponentList(ComponentKind kind);

} // namespace velkarn
