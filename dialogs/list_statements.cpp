// The list statements: items and selection of list boxes and combo boxes, each statement sending
// the list box's or the combo box's message as the control is one or the other.
#include <windows.h>

#include <string>

#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// The control of ref, looked up again after the statement's other arguments, as a list or
// combo box. False with errorCode set (25, 30, 31).
bool reachList(Kestrun& k, ControlRef& ref, ListKind& kind) {
    return findControlAgain(k, ref) && listKindOf(k, ref.control, kind);
}

// Arguments 0 and 1 as a list or combo box. False with errorCode set.
bool fetchList(Kestrun& k, Statement* st, ControlRef& ref, ListKind& kind) {
    return fetchControlRef(k, st, ref) && reachList(k, ref, kind);
}

// Arguments 0 and 1 as a list or combo box, found again after argument 2, a number. False with
// errorCode set.
bool fetchListAndNumber(Kestrun& k, Statement* st, ControlRef& ref, std::int32_t& number, ListKind& kind) {
    return fetchControlRef(k, st, ref) && fetchInt(k, st, 2, number) && reachList(k, ref, kind);
}

UINT pick(ListKind kind, UINT listBoxMessage, UINT comboBoxMessage) {
    return kind == ListKind::ComboBox ? comboBoxMessage : listBoxMessage;
}

// Argument i as a zero-terminated copy of a STRING. False with errorCode set.
bool fetchText(Kestrun& k, Statement* st, int i, std::string& text) {
    ArgValue value;
    if (!k.getArg(value, st, i, TypeString)) return false;
    const TextView view = textOf(k, value);
    text.assign(view.text, view.length);
    return true;
}

}  // namespace

// LISTADDSTRING window-or-dialog, id, text: appends (or, sorted, inserts) an item.
Statement* Kestrun::CmdListAddString(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::string item;
    if (!fetchControlRef(*this, st, ref) || !fetchText(*this, st, 2, item)) return nullptr;
    ListKind kind;
    if (!reachList(*this, ref, kind)) return nullptr;
    sendToControl(ref, pick(kind, LB_ADDSTRING, CB_ADDSTRING), 0, reinterpret_cast<LPARAM>(item.c_str()));
    return st;
}

// LISTINSERTSTRING window-or-dialog, id, index, text: inserts an item before index (-1 appends);
// an index past the end inserts nothing.
Statement* Kestrun::CmdListInsertString(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t index;
    std::string item;
    if (!fetchControlRef(*this, st, ref) || !fetchInt(*this, st, 2, index) || !fetchText(*this, st, 3, item))
        return nullptr;
    ListKind kind;
    if (!reachList(*this, ref, kind)) return nullptr;
    sendToControl(ref, pick(kind, LB_INSERTSTRING, CB_INSERTSTRING), static_cast<WPARAM>(index),
                  reinterpret_cast<LPARAM>(item.c_str()));
    return st;
}

// LISTGETSTRING window-or-dialog, id, index: the item's text as the STRING result (empty for an
// index without item); a text longer than the result's capacity is cut to it.
Statement* Kestrun::CmdListGetString(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t index;
    ListKind kind;
    if (!fetchListAndNumber(*this, st, ref, index, kind)) return nullptr;
    const LRESULT length = sendToControl(ref, pick(kind, LB_GETTEXTLEN, CB_GETLBTEXTLEN), index, 0);
    if (length < 0 || !::IsWindow(ref.control)) return setStringResult(*this, st, "", 0);
    // The control writes the whole text: a buffer of its length, then the bounded copy.
    std::string item(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got = sendToControl(ref, pick(kind, LB_GETTEXT, CB_GETLBTEXT), index,
                                      reinterpret_cast<LPARAM>(&item[0]));
    const std::size_t kept = got > 0 && got <= length ? static_cast<std::size_t>(got) : 0;
    return setStringResult(*this, st, item.data(), kept);
}

// LISTDELETESTRING window-or-dialog, id, index: removes the item; an index without item removes
// nothing.
Statement* Kestrun::CmdListDeleteString(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t index;
    ListKind kind;
    if (!fetchListAndNumber(*this, st, ref, index, kind)) return nullptr;
    sendToControl(ref, pick(kind, LB_DELETESTRING, CB_DELETESTRING), static_cast<WPARAM>(index), 0);
    return st;
}

// LISTGETCOUNT window-or-dialog, id: INT the number of items.
Statement* Kestrun::CmdListGetCount(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ControlRef ref;
    ListKind kind;
    if (!fetchList(*this, st, ref, kind)) return nullptr;
    return setIntResult(*this, st, static_cast<std::int32_t>(sendToControl(ref, pick(kind, LB_GETCOUNT, CB_GETCOUNT), 0, 0)));
}

// LISTISSELECTED window-or-dialog, id, index: INT 1 when the item is selected, else 0. A combo
// box has one selection, -1 when there is none (so index -1 is "selected" then).
Statement* Kestrun::CmdListIsSelected(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t index;
    ListKind kind;
    if (!fetchListAndNumber(*this, st, ref, index, kind)) return nullptr;
    if (kind == ListKind::ComboBox)
        return setIntResult(*this, st, sendToControl(ref, CB_GETCURSEL, 0, 0) == index ? 1 : 0);
    const LRESULT selected = sendToControl(ref, LB_GETSEL, static_cast<WPARAM>(index), 0);
    return setIntResult(*this, st, selected != 0 && selected != LB_ERR ? 1 : 0);
}

// LISTGETSELECTION window-or-dialog, id: INT the selected index, -1 for none.
Statement* Kestrun::CmdListGetSelection(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ControlRef ref;
    ListKind kind;
    if (!fetchList(*this, st, ref, kind)) return nullptr;
    return setIntResult(*this, st,
                        static_cast<std::int32_t>(sendToControl(ref, pick(kind, LB_GETCURSEL, CB_GETCURSEL), 0, 0)));
}

// LISTSETSELECTION window-or-dialog, id, index: selects the item (-1 clears a single selection).
// An extended-selection list box adds the item to its selection instead.
Statement* Kestrun::CmdListSetSelection(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t index;
    ListKind kind;
    if (!fetchListAndNumber(*this, st, ref, index, kind)) return nullptr;
    if (kind == ListKind::ComboBox)
        sendToControl(ref, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else if (::GetWindowLongA(ref.control, GWL_STYLE) & LBS_EXTENDEDSEL)
        sendToControl(ref, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
    else
        sendToControl(ref, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return st;
}

// LISTSETHEXTENT window-or-dialog, id, width: how far the list scrolls sideways, in pixels.
Statement* Kestrun::CmdListSetHorizontalExtent(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t width;
    ListKind kind;
    if (!fetchListAndNumber(*this, st, ref, width, kind)) return nullptr;
    sendToControl(ref, pick(kind, LB_SETHORIZONTALEXTENT, CB_SETHORIZONTALEXTENT), static_cast<WPARAM>(width), 0);
    return st;
}

// LISTSETCOLUMNWIDTH window-or-dialog, id, width: the column width of a multi-column list box
// (list boxes only: a combo box is 31).
Statement* Kestrun::CmdListSetColumnWidth(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    ControlRef ref;
    std::int32_t width;
    if (!fetchControlRef(*this, st, ref) || !fetchInt(*this, st, 2, width)) return nullptr;
    if (!findControlAgain(*this, ref)) return nullptr;
    if (!controlClassIs(ref.control, "ListBox")) return failStatement(*this, 31);
    sendToControl(ref, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
    return st;
}

}  // namespace kestrun
