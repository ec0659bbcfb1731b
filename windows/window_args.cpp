#include "window_args.h"

#include <cstring>

#include "results.h"

namespace kestrun {

win32::WindowObject* fetchWindowObject(Kestrun& k, Statement* st, int i, int wanted) {
    ArgValue value;
    if (!k.getArg(value, st, i, wanted)) return nullptr;
    void* object = reinterpret_cast<void*>(value.object);
    if (!object || !k.isLiveObject(object)) {
        k.errorCode = 25;
        return nullptr;
    }
    return static_cast<win32::WindowObject*>(object);
}

CKestrunWnd* fetchProgramWindow(Kestrun& k, Statement* st, int i) {
    win32::WindowObject* object = fetchWindowObject(k, st, i, TypeWindow);
    if (!object) return nullptr;
    auto* window = dynamic_cast<CKestrunWnd*>(object);
    if (!window) k.errorCode = 25;
    return window;
}

HWND targetWindow(Kestrun& k, Statement* st, win32::WindowObject* object, int idArg) {
    if (!stillHeld(k, object)) return nullptr;
    if (idArg >= st->argCount) return object->hwnd();
    std::int32_t id = 0;
    if (!fetchInt(k, st, idArg, id) || !stillHeld(k, object)) return nullptr;
    HWND control = object->hwnd() ? ::GetDlgItem(object->hwnd(), id + kControlIdOffset) : nullptr;
    if (!control) k.errorCode = 30;
    return control;
}

bool storeIntOutput(Kestrun& k, Statement* st, int i, std::int32_t value) {
    ArgValue out;
    if (!k.getArg(out, st, i, TypeInt)) {
        k.errorCode = 0;
        return true;
    }
    if (!out.variable || !out.address) {
        k.errorCode = 14;
        return false;
    }
    std::memcpy(out.address, &value, sizeof value);
    return true;
}

bool fetchInt(Kestrun& k, Statement* st, int i, std::int32_t& value) {
    ArgValue a;
    if (!k.getArg(a, st, i, WantAnyNumber)) return false;
    value = a.intValue;
    return true;
}

}  // namespace kestrun
