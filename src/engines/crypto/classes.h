#pragma once

#include "components/loader.h"

namespace velkarn::crypto {

void RegisterCiphers();
void RegisterHashFunctions();
void RegisterZstandard();
void RegisterBzip2();
void RegisterNoCompression();
void RegisterRandomGenerators();

struct Identity {
    Guid id;
    ComponentKind kind;
    const char16_t* name;
};

class Component : public IVelkarnComponent {
public:
    explicit Component(const Identity& identity) : identity_(identity) {}

    ComponentKind GetKind() const final { return identity_.kind; }
    Guid GetClassId() const final { return identity_.id; }
    xstring GetName() const final { return identity_.name; }

protected:
    /// Parameters come from files, so a wrong one is an error and never a guess.
    void CheckParameter(bool possible, const char16_t* what, std::uint32_t value) const;

private:
    Identity identity_;
};

/// `Class` is constructed from the identity and the further arguments.
template <class Class, class... Arguments>
void Register(const Identity& identity, Arguments... arguments)
{
    RegisterComponent({identity.id, identity.kind, identity.name,
                       [=]() -> ComponentPtr { return std::make_unique<Class>(identity, arguments...); }});
}

} // namespace velkarn::crypto
