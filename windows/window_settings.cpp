// Settings of windows and dialogs: cursor, dialog keys, the user value, the print window.
#include <windows.h>

#include <cstring>

#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// True when candidate is a variable of one of the program's chains (the current scope, the saved
// scopes, the anonymous variables): only such a variable may become a pointer's target again.
bool isReachableVariable(Kestrun& k, const Variable* candidate) {
    if (!candidate) return false;
    bool found = false;
    auto walk = [&](void* chain) {
        for (const Variable* v = static_cast<const Variable*>(chain); v && !found; v = v->next) found = v == candidate;
    };
    walk(&k.builtinStdout);
    k.scopeStack.forEach(walk);
    k.anonymousVariables.forEach(walk);
    return found;
}

std::uint32_t wordOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// SETCURSOR window-or-dialog, kind [, cursor]: kind 0 the wait cursor, 1 the arrow, 2 the cursor
// handle given (7 for any other kind). A window shows it whenever the mouse is over its client
// area; it is shown at once in every case.
Statement* Kestrun::CmdSetCursor(Statement* st) {
    if (st->argCount < 1 || st->argCount > 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t kind;
    if (!fetchInt(*this, st, 1, kind)) return nullptr;
    HCURSOR cursor = nullptr;
    switch (kind) {
        case 0: cursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)); break;
        case 1: cursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)); break;
        case 2: {
            std::int32_t handle;
            if (!fetchInt(*this, st, 2, handle)) return nullptr;
            cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(handle)));
            break;
        }
        default: return failStatement(*this, 7);
    }
    if (!stillHeld(*this, object)) return nullptr;
    if (auto* window = dynamic_cast<CKestrunWnd*>(object)) window->cursor = cursor;
    ::SetCursor(cursor);
    return st;
}

// SETDIALOGKEYS window, on: the event wait lets dialog keyboard handling (Tab and the arrow keys
// between controls) see the window's messages first.
Statement* Kestrun::CmdSetDialogKeys(Statement* st) {
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t on;
    if (!fetchInt(*this, st, 1, on) || !stillHeld(*this, window)) return nullptr;
    window->dialogKeys = on != 0;
    return st;
}

// SETUSERVALUE window-or-dialog, variable: the platform window's user data takes the value of an
// INT or UINT variable, or the target of a POINTER (14 for other types; 57 when the argument is
// no variable).
Statement* Kestrun::CmdSetUserValue(Statement* st) {
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    ArgValue value;
    if (!getArg(value, st, 1, WantAny) || !stillHeld(*this, object)) return nullptr;
    Variable* v = value.variable;
    if (!v) return failStatement(*this, 57);
    std::uint32_t stored;
    switch (v->type) {
        case TypeInt:
        case TypeUInt: stored = static_cast<std::uint32_t>(value.intValue); break;
        case TypePointer: stored = wordOf(v->target); break;
        default: return failStatement(*this, 14);
    }
    if (object->hwnd()) ::SetWindowLongA(object->hwnd(), GWL_USERDATA, static_cast<LONG>(stored));
    return st;
}

// GETUSERVALUE window-or-dialog, variable: the user data back into an INT or UINT variable, or as
// a POINTER's target (its value becomes the target's storage address; without a target the value
// stays). A stored value that is no variable of the program (a number set through an INT, a
// variable that has gone since) leaves the pointer without target. 57 when the argument is no variable or has no storage; 14 for
// other types.
Statement* Kestrun::CmdGetUserValue(Statement* st) {
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    ArgValue value;
    if (!getArg(value, st, 1, WantAny) || !stillHeld(*this, object)) return nullptr;
    Variable* v = value.variable;
    if (!v || !value.address) return failStatement(*this, 57);
    const std::uint32_t stored =
        object->hwnd() ? static_cast<std::uint32_t>(::GetWindowLongA(object->hwnd(), GWL_USERDATA)) : 0;
    switch (v->type) {
        case TypeInt:
        case TypeUInt: std::memcpy(value.address, &stored, sizeof stored); break;
        case TypePointer: {
            Variable* target = reinterpret_cast<Variable*>(static_cast<std::uintptr_t>(stored));
            if (!isReachableVariable(*this, target)) target = nullptr;
            v->target = target;
            if (!target) break;
            target->isDesignated = 1;
            const std::uint32_t address = wordOf(target->data);
            std::memcpy(value.address, &address, sizeof address);
            break;
        }
        default: return failStatement(*this, 14);
    }
    return st;
}

// SETPRINTWINDOW [window]: the window the print statement writes to; none (or a null window)
// means the console again.
Statement* Kestrun::CmdSetPrintWindow(Statement* st) {
    if (st->argCount > 1) return failStatement(*this, 56);
    if (st->argCount == 0) {
        outputWindow = nullptr;
        return st;
    }
    ArgValue value;
    if (!getArg(value, st, 0, TypeWindow)) return nullptr;
    void* object = reinterpret_cast<void*>(value.object);
    outputWindow = object && isLiveObject(object) ? object : nullptr;
    return st;
}

}  // namespace kestrun
