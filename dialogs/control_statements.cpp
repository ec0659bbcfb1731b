// Check state of buttons and the colours of a control.
#include <windows.h>

#include "color_control.h"
#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

// BUTTONGETCHECK window-or-dialog, id: INT 0 unchecked, 1 checked, 2 indeterminate.
Statement* Kestrun::CmdButtonGetCheck(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ControlRef ref;
    if (!fetchControlRef(*this, st, ref)) return nullptr;
    if (!controlClassIs(ref.control, "Button")) return failStatement(*this, 31);
    return setIntResult(*this, st, static_cast<std::int32_t>(sendToControl(ref, BM_GETCHECK, 0, 0)));
}

// BUTTONSETCHECK window-or-dialog, id, state: state 0, 1 or 2 (else 7, before the class is seen).
Statement* Kestrun::CmdButtonSetCheck(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t state;
    if (!fetchControlRef(*this, st, ref) || !fetchInt(*this, st, 2, state)) return nullptr;
    if (state < 0 || state > 2) return failStatement(*this, 7);
    if (!findControlAgain(*this, ref)) return nullptr;
    if (!controlClassIs(ref.control, "Button")) return failStatement(*this, 31);
    sendToControl(ref, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    return st;
}

// CONTROLSETCOLOURS window-or-dialog, id, text colour, background colour: the colours of a
// coloured control, then it repaints. A child that is no coloured control is left alone (31).
Statement* Kestrun::CmdControlSetColours(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t text, back;
    if (!fetchControlRef(*this, st, ref) || !fetchInt(*this, st, 2, text) || !fetchInt(*this, st, 3, back))
        return nullptr;
    if (!findControlAgain(*this, ref)) return nullptr;
    auto* coloured = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(ref.control));
    if (!coloured) return failStatement(*this, 31);
    coloured->setTextColour(static_cast<COLORREF>(text));
    coloured->setBackColour(static_cast<COLORREF>(back));
    ::InvalidateRect(ref.control, nullptr, TRUE);
    return st;
}

}  // namespace kestrun
