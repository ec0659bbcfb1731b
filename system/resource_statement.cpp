// Copying a resource of the running program into a variable.
#include <windows.h>

#include <cstring>
#include <string>

#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// A resource name or type as the system's lookup takes it: a name text, or a number.
struct ResourceKey {
    std::string name;
    WORD number = 0;
    bool isNumber = false;
    const char* forLookup() const { return isNumber ? MAKEINTRESOURCEA(number) : name.c_str(); }
};

bool isNumberType(std::uint8_t type) {
    switch (type) {
    case TypeInt: case TypeFloat: case TypeWord: case TypeDouble:
    case TypeInt64: case TypeUInt64: case TypeUInt:
        return true;
    default:
        return false;
    }
}

// Argument i as a key: a STRING is a name, a number gives its low 16 bits; any other type is 14.
bool fetchResourceKey(Kestrun& k, Statement* st, int i, ResourceKey& key) {
    ArgValue value;
    if (!k.getArg(value, st, i, WantAny)) return false;
    if (value.valueType == TypeString) {
        const TextView view = textOf(k, value);
        key.name.assign(view.text, view.length);
        const std::size_t end = key.name.find('\0');
        if (end != std::string::npos) key.name.resize(end);
        return true;
    }
    if (!isNumberType(value.valueType)) {
        k.errorCode = 14;
        return false;
    }
    key.isNumber = true;
    key.number = static_cast<WORD>(value.intValue & 0xFFFF);
    return true;
}

// Copies size bytes of resource data into the target variable by its type; false when the type
// takes no resource or memory ran out.
bool storeResource(Kestrun& k, const ArgValue& target, const void* data, std::uint32_t size) {
    Variable* v = target.variable;
    switch (v->type) {
    case TypeString: {
        // The text keeps two bytes of the string's room free: one for the terminator.
        if (v->capacity < 1) return false;
        std::uint32_t copied = v->capacity >= 2 ? static_cast<std::uint32_t>(v->capacity - 2) : 0;
        if (size < copied) copied = size;
        std::memcpy(target.address, data, copied);
        target.address[copied] = 0;
        return true;
    }
    case TypeInt: {
        const std::uint32_t address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
        std::memcpy(target.address, &address, sizeof address);
        return true;
    }
    case TypeMemory: {
        // A new block, one byte longer (a zero) than the resource; the block held before stays
        // live for the program to free.
        if (size == 0xFFFFFFFFu) return false;
        void* block = k.newMemoryBlock(size + 1);
        if (!block) return false;
        std::memcpy(block, data, size);
        const std::uint32_t word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
        std::memcpy(target.address, &word, sizeof word);
        v->aux = static_cast<std::int32_t>(size);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// LOADRESOURCE(name, type, target): copies the resource of that name and type (each a text, or
// a number for a numbered one) of the running program into the target variable: a STRING gets as
// much of it as fits with two bytes to spare and a terminator, an INT the address of the data, a
// MEMORY variable a new block holding the data and a zero (its size recorded). INT result 1 when
// copied, 0 when there is no such resource or the target's type takes none. A target that is no
// variable with storage: error 1.
Statement* Kestrun::CmdLoadResource(Statement* st) {
    if (!checkArgCount(*this, st, 3, 3, 56)) return nullptr;
    ResourceKey name, type;
    ArgValue target;
    if (!fetchResourceKey(*this, st, 0, name) || !fetchResourceKey(*this, st, 1, type) ||
        !getArg(target, st, 2, WantAny))
        return nullptr;
    HMODULE program = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(program, name.forLookup(), type.forLookup());
    if (!found) return setIntResult(*this, st, 0);
    if (!target.variable || !target.address) return failStatement(*this, 1);
    const DWORD size = ::SizeofResource(program, found);
    HGLOBAL loaded = ::LoadResource(program, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return setIntResult(*this, st, 0);
    return setIntResult(*this, st, storeResource(*this, target, data, size) ? 1 : 0);
}

}  // namespace kestrun
