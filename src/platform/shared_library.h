#pragma once

#include "platform/result.h"

#include <string>

namespace platform {

/// A library loaded at run time. It stays loaded for the life of the process.
class SharedLibrary {
public:
    /// A name without a "/" is looked for where the system keeps its libraries. Every failure is ENOENT.
    static Result<SharedLibrary> load(const std::string& name);

    /// False when the library has no such function.
    template <class Function>
    bool bind(const char* name, Function*& function) const
    {
        function = reinterpret_cast<Function*>(find(name));
        return function != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* find(const char* name) const;

    void* handle_;
};

} // namespace platform
