// Reading and setting the text of a control by its id.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "results.h"
#include "window_args.h"

namespace kestrun {

// GETCONTROLTEXT window-or-dialog, id: the control's text as the STRING result, cut to the
// result's capacity.
Statement* Kestrun::CmdGetControlText(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    HWND control = targetWindow(*this, st, object, 1);
    if (!control) return nullptr;
    if (!resultString || !resultString->base || resultString->dims[0] == 0) return failStatement(*this, 2);
    char* out = reinterpret_cast<char*>(resultString->base);
    const int room = static_cast<int>(resultString->dims[0] > 0x7FFFFFFF ? 0x7FFFFFFF : resultString->dims[0]);
    int length = ::GetWindowTextA(control, out, room);
    if (length < 0) length = 0;
    return setStringResult(*this, st, out, static_cast<std::size_t>(length));
}

// SETCONTROLTEXT window-or-dialog, id, text: sets the control's text and repaints it without
// erasing.
Statement* Kestrun::CmdSetControlText(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    HWND control = targetWindow(*this, st, object, 1);
    if (!control) return nullptr;
    ArgValue text;
    if (!getArg(text, st, 2, TypeString) || !stillHeld(*this, object)) return nullptr;
    const TerminatedText copy(textOf(*this, text));
    if (!copy.get()) return failStatement(*this, 2);
    win32::WindowObject::UseGuard inUse(object);
    ::SetWindowTextA(control, copy.get());
    if (::IsWindow(control)) ::InvalidateRect(control, nullptr, FALSE);
    return st;
}

}  // namespace kestrun
