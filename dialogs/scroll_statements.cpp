// Position and range of scroll bars: a scroll-bar control of a window or dialog, or with a
// negative id the window's own bars (-1 the horizontal one, any other the vertical one).
#include <windows.h>

#include <cstring>

#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// The window and bar a scroll statement acts on, after its other arguments were fetched: the
// parent's own bar for a negative id, else its scroll-bar control. False with errorCode set
// (25, 30, 31).
bool reachScrollBar(Kestrun& k, ControlRef& ref, int& bar) {
    if (ref.id < 0) {
        if (!stillHeld(k, ref.parent)) return false;
        ref.control = ref.parent->hwnd();
        bar = ref.id == -1 ? SB_HORZ : SB_VERT;
        return true;
    }
    if (!findControlAgain(k, ref)) return false;
    if (!controlClassIs(ref.control, "ScrollBar")) {
        k.errorCode = 31;
        return false;
    }
    bar = SB_CTL;
    return true;
}

// Argument i as an INT or UINT variable that receives a value: its storage. A literal or other
// value that is no variable is 14; a variable of another type fails as its fetch does. Null with
// errorCode set.
std::uint8_t* fetchIntVariable(Kestrun& k, Statement* st, int i) {
    ArgValue out;
    if (!k.getArg(out, st, i, TypeInt)) return nullptr;
    if (!out.variable || !out.address) {
        k.errorCode = 14;
        return nullptr;
    }
    return out.address;
}

}  // namespace

// SCROLLSETPOS window-or-dialog, id, position: moves the bar's thumb and redraws it.
Statement* Kestrun::CmdScrollSetPos(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t position;
    if (!fetchControlAddress(*this, st, ref) || !fetchInt(*this, st, 2, position)) return nullptr;
    int bar;
    if (!reachScrollBar(*this, ref, bar)) return nullptr;
    if (!ref.control) return st;  // a dialog not on screen
    win32::WindowObject::UseGuard inUse(ref.parent);
    ::SetScrollPos(ref.control, bar, position, TRUE);
    return st;
}

// SCROLLGETPOS window-or-dialog, id: INT the thumb's position.
Statement* Kestrun::CmdScrollGetPos(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ControlRef ref;
    if (!fetchControlAddress(*this, st, ref)) return nullptr;
    int bar;
    if (!reachScrollBar(*this, ref, bar)) return nullptr;
    return setIntResult(*this, st, ref.control ? ::GetScrollPos(ref.control, bar) : 0);
}

// SCROLLSETRANGE window-or-dialog, id, minimum, maximum: the bar's range, then it redraws.
Statement* Kestrun::CmdScrollSetRange(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t minimum, maximum;
    if (!fetchControlAddress(*this, st, ref) || !fetchInt(*this, st, 2, minimum) || !fetchInt(*this, st, 3, maximum))
        return nullptr;
    int bar;
    if (!reachScrollBar(*this, ref, bar)) return nullptr;
    if (!ref.control) return st;
    win32::WindowObject::UseGuard inUse(ref.parent);
    ::SetScrollRange(ref.control, bar, minimum, maximum, TRUE);
    return st;
}

// SCROLLGETRANGE window-or-dialog, id, minimum variable, maximum variable: the bar's range into
// the two INT variables.
Statement* Kestrun::CmdScrollGetRange(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    ControlRef ref;
    if (!fetchControlAddress(*this, st, ref)) return nullptr;
    std::uint8_t* minimumOut = fetchIntVariable(*this, st, 2);
    if (!minimumOut) return nullptr;
    std::uint8_t* maximumOut = fetchIntVariable(*this, st, 3);
    if (!maximumOut) return nullptr;
    int bar;
    if (!reachScrollBar(*this, ref, bar)) return nullptr;
    INT minimum = 0, maximum = 0;
    if (ref.control) ::GetScrollRange(ref.control, bar, &minimum, &maximum);
    std::memcpy(minimumOut, &minimum, sizeof minimum);
    std::memcpy(maximumOut, &maximum, sizeof maximum);
    return st;
}

}  // namespace kestrun
