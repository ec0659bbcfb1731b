// Title, position, size, visibility and screen size of windows and dialogs.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "results.h"
#include "window_args.h"

namespace kestrun {

// SETWINDOWTITLE window-or-dialog, text.
Statement* Kestrun::CmdSetWindowTitle(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    ArgValue text;
    if (!getArg(text, st, 1, TypeString) || !stillHeld(*this, object)) return nullptr;
    const TerminatedText title(textOf(*this, text));
    if (!title.get()) return failStatement(*this, 2);
    win32::WindowObject::UseGuard inUse(object);
    if (object->hwnd()) ::SetWindowTextA(object->hwnd(), title.get());
    return st;
}

// GETWINDOWTITLE window-or-dialog: the window text as the STRING result, cut to the result's
// capacity.
Statement* Kestrun::CmdGetWindowTitle(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    if (!resultString || !resultString->base || resultString->dims[0] == 0) return failStatement(*this, 2);
    char* out = reinterpret_cast<char*>(resultString->base);
    const int room = static_cast<int>(resultString->dims[0] > 0x7FFFFFFF ? 0x7FFFFFFF : resultString->dims[0]);
    int length = object->hwnd() ? ::GetWindowTextA(object->hwnd(), out, room) : 0;
    if (length < 0) length = 0;
    return setStringResult(*this, st, out, static_cast<std::size_t>(length));
}

// MOVEWINDOW window-or-dialog, x, y, width, height [, control id]. The window itself is first
// shown normally (restored from minimised or maximised); a control is only moved.
Statement* Kestrun::CmdMoveWindow(Statement* st) {
    if (st->argCount != 5 && st->argCount != 6) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t x, y, width, height;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !fetchInt(*this, st, 3, width) ||
        !fetchInt(*this, st, 4, height))
        return nullptr;
    HWND target = targetWindow(*this, st, object, 5);
    if (errorCode) return nullptr;
    if (!target) return st;
    win32::WindowObject::UseGuard inUse(object);
    if (st->argCount == 5) ::ShowWindow(target, SW_SHOWNORMAL);
    if (::IsWindow(target)) ::MoveWindow(target, x, y, width, height, TRUE);
    return st;
}

// GETWINDOWRECT window-or-dialog, x, y, width, height [, control id]: the screen rectangle of the
// window or control into the INT variables.
Statement* Kestrun::CmdGetWindowRect(Statement* st) {
    if (st->argCount != 5 && st->argCount != 6) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    HWND target = targetWindow(*this, st, object, 5);
    if (errorCode) return nullptr;
    RECT r{};
    if (target) ::GetWindowRect(target, &r);
    const std::int32_t values[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i)
        if (!storeIntOutput(*this, st, i + 1, values[i])) return nullptr;
    return st;
}

// GETCLIENTRECT window-or-dialog, x, y, width, height: 0, 0 and the client area's size.
Statement* Kestrun::CmdGetClientRect(Statement* st) {
    if (st->argCount != 5) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    RECT r{};
    if (object->hwnd()) ::GetClientRect(object->hwnd(), &r);
    const std::int32_t values[4] = {0, 0, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i)
        if (!storeIntOutput(*this, st, i + 1, values[i])) return nullptr;
    return st;
}

// SHOWWINDOW window-or-dialog, show command [, control id].
Statement* Kestrun::CmdShowWindow(Statement* st) {
    if (st->argCount != 2 && st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t command;
    if (!fetchInt(*this, st, 1, command)) return nullptr;
    HWND target = targetWindow(*this, st, object, 2);
    if (errorCode) return nullptr;
    win32::WindowObject::UseGuard inUse(object);
    if (target) ::ShowWindow(target, command);
    return st;
}

// GETSCREENSIZE width, height: the screen's size into the INT variables.
Statement* Kestrun::CmdGetScreenSize(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    if (!storeIntOutput(*this, st, 0, ::GetSystemMetrics(SM_CXSCREEN))) return nullptr;
    if (!storeIntOutput(*this, st, 1, ::GetSystemMetrics(SM_CYSCREEN))) return nullptr;
    return st;
}

}  // namespace kestrun
