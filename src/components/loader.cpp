#include "components/loader.h"

#include <algorithm>
#include <mutex>

namespace velkarn {
namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<ComponentClass> classes;
};

ClassTable& Table()
{
    static ClassTable table;
    return table;
}

using Factory = std::function<ComponentPtr()>;

template <class Predicate>
Factory FindFactory(Predicate matches)
{
    auto& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto found = std::ranges::find_if(table.classes, matches);
    return found == table.classes.end() ? nullptr : found->create;
}

// The factory runs outside the lock, since a component may create others.
template <class Predicate>
ComponentPtr Create(Predicate matches)
{
    const Factory create = FindFactory(matches);
    return create ? create() : nullptr;
}

} // namespace

void RegisterComponent(ComponentClass entry)
{
    auto& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto found = std::ranges::find(table.classes, entry.id, &ComponentClass::id);
    if (found == table.classes.end())
        table.classes.push_back(std::move(entry));
    else
        *found = std::move(entry);
}

bool IsComponentRegistered(const Guid& id)
{
    return FindFactory([&](const ComponentClass& entry) { return entry.id == id; }) != nullptr;
}

ComponentPtr CreateComponent(const Guid& id)
{
    return Create([&](const ComponentClass& entry) { return entry.id == id; });
}

ComponentPtr CreateComponent(const Guid& id, ComponentKind kind)
{
    return Create([&](const ComponentClass& entry) { return entry.id == id && entry.kind == kind; });
}

ComponentPtr CreateComponent(ComponentKind kind, const xstring& name)
{
    const xstring_nocase wanted(name);
    return Create([&](const ComponentClass& entry) {
        return entry.kind == kind && xstring_nocase(entry.name) == wanted;
    });
}

std::vector<Guid> GetComponentList(ComponentKind kind)
{
    auto& table = Table();
    const std::lock_guard lock(table.mutex);
    std::vector<Guid> ids;
    for (const auto& entry : table.classes)
        if (entry.kind == kind)
            ids.push_back(entry.id);
    return ids;
}

} // namespace velkarn
