#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

Result<SharedLibrary> SharedLibrary::load(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Failure{ENOENT};
    return SharedLibrary(handle);
}

void* SharedLibrary::find(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace platform
