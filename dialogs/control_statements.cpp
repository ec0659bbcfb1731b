// Check state of buttons, items of list and combo boxes, and the colours of a control.
#include <windows.h>

#include <string>

#include "color_control.h"
#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

// BUTTONGETCHECK window-or-dialog, id: INT 0 unchecked, 1 checked, 2 indeterminate.
Statement* Kestrun::CmdButtonGetCheck(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    if (!controlClassIs(control, "Button")) return failStatement(*this, 31);
    return setIntResult(*this, st, static_cast<std::int32_t>(::SendMessageA(control, BM_GETCHECK, 0, 0)));
}

// BUTTONSETCHECK window-or-dialog, id, state: state 0, 1 or 2 (else 7, before the class is seen).
Statement* Kestrun::CmdButtonSetCheck(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    std::int32_t state;
    if (!fetchInt(*this, st, 2, state)) return nullptr;
    if (state < 0 || state > 2) return failStatement(*this, 7);
    if (!controlClassIs(control, "Button")) return failStatement(*this, 31);
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    return st;
}

// LISTADDSTRING window-or-dialog, id, text: appends (or, sorted, inserts) an item.
Statement* Kestrun::CmdListAddString(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    ArgValue text;
    if (!getArg(text, st, 2, TypeString)) return nullptr;
    ListKind kind;
    if (!listKindOf(*this, control, kind)) return nullptr;
    const TextView view = textOf(*this, text);
    const std::string item(view.text, view.length);
    ::SendMessageA(control, kind == ListKind::ComboBox ? CB_ADDSTRING : LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(item.c_str()));
    return st;
}

// LISTGETSTRING window-or-dialog, id, index: the item's text as the STRING result (empty for an
// index without item); a text longer than the result's capacity is cut to it.
Statement* Kestrun::CmdListGetString(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    std::int32_t index;
    if (!fetchInt(*this, st, 2, index)) return nullptr;
    ListKind kind;
    if (!listKindOf(*this, control, kind)) return nullptr;
    const bool combo = kind == ListKind::ComboBox;
    const LRESULT length = ::SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    if (length < 0) return setStringResult(*this, st, "", 0);
    // The control writes the whole text: a buffer of its length, then the bounded copy.
    std::string item(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got = ::SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index,
                                       reinterpret_cast<LPARAM>(&item[0]));
    const std::size_t kept = got > 0 && got <= length ? static_cast<std::size_t>(got) : 0;
    return setStringResult(*this, st, item.data(), kept);
}

// LISTGETSELECTION window-or-dialog, id: INT the selected index, -1 for none.
Statement* Kestrun::CmdListGetSelection(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    ListKind kind;
    if (!listKindOf(*this, control, kind)) return nullptr;
    const LRESULT index = ::SendMessageA(control, kind == ListKind::ComboBox ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return setIntResult(*this, st, static_cast<std::int32_t>(index));
}

// CONTROLSETCOLOURS window-or-dialog, id, text colour, background colour: the colours of a
// coloured control, then it repaints. A child that is no coloured control is left alone (31).
Statement* Kestrun::CmdControlSetColours(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    std::int32_t text, back;
    if (!fetchInt(*this, st, 2, text) || !fetchInt(*this, st, 3, back)) return nullptr;
    auto* coloured = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(control));
    if (!coloured) return failStatement(*this, 31);
    coloured->setTextColour(static_cast<COLORREF>(text));
    coloured->setBackColour(static_cast<COLORREF>(back));
    ::InvalidateRect(control, nullptr, TRUE);
    return st;
}

}  // namespace kestrun
