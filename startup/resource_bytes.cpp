// Reading raw resources of the engine's own executable (the module the process started from).
#include <windows.h>

#include <cstring>

#include "program_resource.h"

namespace kestrun {

bool loadResourceBytes(const char* name, const char* type, void* buffer, std::size_t& size) {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, name, type);
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    if (!loaded) return false;
    const void* bytes = ::LockResource(loaded);
    if (!bytes) return false;
    const std::size_t resourceSize = ::SizeofResource(module, found);
    if (!buffer) {
        size = resourceSize;
        return true;
    }
    if (size < resourceSize) return false;
    std::memcpy(buffer, bytes, resourceSize);
    return true;
}

}  // namespace kestrun
