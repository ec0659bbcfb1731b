// Setting the big icon of a window or dialog.
#include <windows.h>

#include "window_args.h"

namespace kestrun {

// SETWINDOWICON window-or-dialog, icon: the icon (a handle, e.g. from LOADIMAGE) becomes the
// window's big icon (WM_SETICON, ICON_BIG). The window does not own it: the program frees it.
Statement* Kestrun::CmdSetWindowIcon(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t icon;
    if (!fetchInt(*this, st, 1, icon) || !stillHeld(*this, object)) return nullptr;
    win32::WindowObject::UseGuard inUse(object);
    if (HWND window = object->hwnd())
        ::SendMessageA(window, WM_SETICON, ICON_BIG,
                       static_cast<LPARAM>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(icon))));
    return st;
}

}  // namespace kestrun
