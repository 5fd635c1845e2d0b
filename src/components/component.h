#pragma once

#include "base/guid.h"
#include "base/xstring.h"

#include <cstdint>
#include <memory>

namespace velkarn {

enum class ComponentKind : std::uint64_t {
    Hash = 0x1,
    Hmac = 0x2,
    Cipher = 0x10,
    Random = 0x100,
    Compressor = 0x1000,
    KeyManager = 0x10000,
    StorageHandler = 0x100000,
    StorageAgent = 0x200000,
};

/// What the loader creates. A component offers an interface by deriving from it, so the interface lives
/// exactly as long as the component. One thread uses a component at a time; separate ones share nothing.
class IVelkarnComponent {
public:
    IVelkarnComponent() = default;
    IVelkarnComponent(const IVelkarnComponent&) = delete;
    IVelkarnComponent& operator=(const IVelkarnComponent&) = delete;
    virtual ~IVelkarnComponent() = default;

    virtual ComponentKind GetKind() const = 0;
    virtual Guid GetClassId() const = 0;
    virtual xstring GetName() const = 0;

    /// Null when the component does not offer the interface.
    template <class Interface>
    Interface* GetInterface()
    {
        return dynamic_cast<Interface*>(this);
    }
    template <class Interface>
    const Interface* GetInterface() const
    {
        return dynamic_cast<const Interface*>(this);
    }

    /// For an interface that every component of its kind offers; throws `app_error` when it is missing.
    template <class Interface>
    Interface& As()
    {
        return Required(GetInterface<Interface>());
    }
    template <class Interface>
    const Interface& As() const
    {
        return Required(GetInterface<Interface>());
    }

private:
    template <class Interface>
    Interface& Required(Interface* found) const
    {
        if (!found)
            ThrowMissingInterface();
        return *found;
    }
    [[noreturn]] void ThrowMissingInterface() const;
};

using ComponentPtr = std::unique_ptr<IVelkarnComponent>;

} // namespace velkarn
