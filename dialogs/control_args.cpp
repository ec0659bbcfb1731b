/*
 * Resolves a control that a statement names by a window or dialog argument and a program id. The
 * program id maps to the platform id through kControlIdOffset. fetchControlAddress reads the
 * address and findControlAgain looks the control up afresh, setting 30 when it is absent;
 * fetchControlRef runs both in that order. sendToControl keeps the parent in use during the
 * message, and listKindOf accepts combo and list boxes only, otherwise 31.
 */
#include "control_args.h"

#include <cstring>

#include "window_args.h"

namespace kestrun {

HWND fetchControl(Kestrun& k, Statement* st) {
    win32::WindowObject* object = fetchWindowObject(k, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    return targetWindow(k, st, object, 1);
}

bool fetchControlAddress(Kestrun& k, Statement* st, ControlRef& ref) {
    ref.parent = fetchWindowObject(k, st, 0, WantWindowOrDialog);
    if (!ref.parent) return false;
    return fetchInt(k, st, 1, ref.id);
}

bool findControlAgain(Kestrun& k, ControlRef& ref) {
    ref.control = nullptr;
    // The parent is checked again because program code may have closed it since the address was
    // read.
    if (!stillHeld(k, ref.parent)) return false;
    HWND parentWindow = ref.parent->hwnd();
    ref.control = parentWindow ? ::GetDlgItem(parentWindow, platformControlId(ref.id)) : nullptr;
    if (!ref.control) k.errorCode = 30;
    return ref.control != nullptr;
}

int platformControlId(std::int32_t programId) {
    // Unsigned addition wraps on overflow instead of overflowing a signed int.
    return static_cast<int>(static_cast<std::uint32_t>(programId) + static_cast<std::uint32_t>(kControlIdOffset));
}

LRESULT sendToControl(const ControlRef& ref, UINT message, WPARAM wParam, LPARAM lParam) {
    win32::WindowObject::UseGuard inUse(ref.parent);
    return ::SendMessageA(ref.control, message, wParam, lParam);
}

bool fetchControlRef(Kestrun& k, Statement* st, ControlRef& ref) {
    return fetchControlAddress(k, st, ref) && findControlAgain(k, ref);
}

bool controlClassIs(HWND control, const char* name) {
    // Ten bytes fit "ComboBox" plus its terminator. A longer class name is cut to nine characters,
    // so it never equals either name tested.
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
