// Whether a control exists, is enabled, and has the keyboard focus.
#include <windows.h>

#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

// CONTROLENABLE window-or-dialog, id, flag: enables the control (flag not 0) or disables it.
Statement* Kestrun::CmdControlEnable(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t flag;
    if (!fetchControlRef(*this, st, ref) || !fetchInt(*this, st, 2, flag) || !findControlAgain(*this, ref))
        return nullptr;
    win32::WindowObject::UseGuard inUse(ref.parent);
    ::EnableWindow(ref.control, flag != 0);
    return st;
}

// CONTROLEXISTS window-or-dialog, id: INT 1 when the window or dialog has a control of that id,
// else 0 (no error). A dialog that is not on screen has none.
Statement* Kestrun::CmdControlExists(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ControlRef ref;
    if (!fetchControlAddress(*this, st, ref)) return nullptr;
    if (!stillHeld(*this, ref.parent)) return nullptr;
    HWND parentWindow = ref.parent->hwnd();
    const bool exists = parentWindow && ::GetDlgItem(parentWindow, platformControlId(ref.id));
    return setIntResult(*this, st, exists ? 1 : 0);
}

// SETFOCUS window-or-dialog [, id]: gives the keyboard focus to the control, or without id to the
// window or dialog itself.
Statement* Kestrun::CmdSetFocus(Statement* st) {
    if (st->argCount != 1 && st->argCount != 2) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    HWND target = targetWindow(*this, st, object, 1);
    if (!target) return errorCode ? nullptr : st;  // a dialog not on screen has nothing to focus
    // Losing and taking the focus are events the program's handlers see.
    win32::WindowObject::UseGuard inUse(object);
    ::SetFocus(target);
    return st;
}

}  // namespace kestrun
