#include "control_args.h"

#include <cstring>

#include "window_args.h"

namespace kestrun {

HWND fetchControl(Kestrun& k, Statement* st) {
    win32::WindowObject* object = fetchWindowObject(k, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    return targetWindow(k, st, object, 1);
}

bool controlClassIs(HWND control, const char* name) {
    char className[10] = {};
    ::GetClassNameA(control, className, sizeof className);
    return std::strcmp(className, name) == 0;
}

bool listKindOf(Kestrun& k, HWND control, ListKind& kind) {
    if (controlClassIs(control, "ComboBox")) {
        kind = ListKind::ComboBox;
        return true;
    }
    if (controlClassIs(control, "ListBox")) {
        kind = ListKind::ListBox;
        return true;
    }
    k.errorCode = 31;
    return false;
}

}  // namespace kestrun
