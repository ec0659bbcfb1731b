/*
 * Helpers the window statements share: a window or dialog argument is checked against the
 * interpreter's live objects before it is used, a control is found by the program's id, and INT
 * outputs and WINDOW or DIALOG slots are written through their variables' storage. Each helper
 * reports failure through errorCode, leaving the caller to stop the statement.
 */
#include "window_args.h"

#include <cstring>

#include "results.h"
#include "text_util.h"

namespace kestrun {

win32::WindowObject* fetchWindowObject(Kestrun& k, Statement* st, int i, int wanted) {
    ArgValue value;
    if (!k.getArg(value, st, i, wanted)) return nullptr;
    void* object = reinterpret_cast<void*>(value.object);
    // The fetched value is only compared with the live objects before being cast, so 0 or a stray
    // number gives 25 instead of being read as an object.
    if (!object || !k.isLiveObject(object)) {
        k.errorCode = 25;
        return nullptr;
    }
    return static_cast<win32::WindowObject*>(object);
}

CKestrunWnd* fetchProgramWindow(Kestrun& k, Statement* st, int i) {
    win32::WindowObject* object = fetchWindowObject(k, st, i, TypeWindow);
    if (!object) return nullptr;
    // A live object that is a dialog rather than a program window fails the cast and also gives
    // 25.
    auto* window = dynamic_cast<CKestrunWnd*>(object);
    if (!window) k.errorCode = 25;
    return window;
}

HWND targetWindow(Kestrun& k, Statement* st, win32::WindowObject* object, int idArg) {
    if (!stillHeld(k, object)) return nullptr;
    if (idArg >= st->argCount) return object->hwnd();
    std::int32_t id = 0;
    if (!fetchInt(k, st, idArg, id) || !stillHeld(k, object)) return nullptr;
    // Adding as unsigned lets a large id wrap instead of overflowing a signed int.
    const int platformId = static_cast<int>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(kControlIdOffset));
    HWND control = object->hwnd() ? ::GetDlgItem(object->hwnd(), platformId) : nullptr;
    if (!control) k.errorCode = 30;
    return control;
}

bool storeIntOutput(Kestrun& k, Statement* st, int i, std::int32_t value) {
    ArgValue out;
    if (!k.getArg(out, st, i, TypeInt)) {
        // An unfetchable argument counts as success, so the output is simply skipped.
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

Variable* variableNamed(Kestrun& k, Statement* st, int i) {
    Variable* v = k.findVariable(skipBlanks(st->args[i]), nullptr, false);
    if (!v && k.errorCode == 0) k.errorCode = 10;
    return v;
}

std::uint32_t objectSlotValue(const Variable* v) {
    std::uint32_t word = 0;
    if (v->data) std::memcpy(&word, v->data, sizeof word);
    return word;
}

void setObjectSlot(std::uint8_t* slot, const void* object) {
    if (!slot) return;
    const std::uint32_t word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
    std::memcpy(slot, &word, sizeof word);
}

TerminatedText::TerminatedText(const TextView& view) : copy_(static_cast<char*>(std::malloc(view.length + 1))) {
    // When memory runs out, copy_ stays null and get() reports it.
    if (!copy_) return;
    std::memcpy(copy_, view.text, view.length);
    copy_[view.length] = '\0';
}

bool fetchInt(Kestrun& k, Statement* st, int i, std::int32_t& value) {
    ArgValue a;
    if (!k.getArg(a, st, i, WantAnyNumber)) return false;
    value = a.intValue;
    return true;
}

}  // namespace kestrun
