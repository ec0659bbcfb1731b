// What the control statements share: the control an id names, and the kind of list it is.
#pragma once
#include <windows.h>

#include "kestrun.h"
#include "window_object.h"

namespace kestrun {

// How a list statement speaks to a control: list box or combo box messages.
enum class ListKind { ListBox, ComboBox };

// The control with the program id in argument 1 of the window or dialog in argument 0. Null
// with errorCode set: the fetch's error, 25 (no window or dialog held), 30 (no such control).
HWND fetchControl(Kestrun& k, Statement* st);

// The control a statement addresses: the window or dialog of argument 0, the program id of
// argument 1 and the child window with that id.
struct ControlRef {
    win32::WindowObject* parent = nullptr;
    std::int32_t id = 0;
    HWND control = nullptr;
};

// Fetches arguments 0 and 1 and finds the control. False with errorCode set: the fetch's error,
// 25 (no window or dialog held), 30 (no such control).
bool fetchControlRef(Kestrun& k, Statement* st, ControlRef& ref);

// Fetches arguments 0 and 1 without looking for the control (statements that look it up after
// their other arguments). False with errorCode set.
bool fetchControlAddress(Kestrun& k, Statement* st, ControlRef& ref);

// Looks the control up again (or for the first time) after the statement fetched arguments that
// may have run program code: the parent must still be held (25) and have the child (30). False
// with errorCode set.
bool findControlAgain(Kestrun& k, ControlRef& ref);

// Sends message to ref's control while its parent is kept from being deleted (a notification the
// message causes may run program code that closes the parent); the message's result.
LRESULT sendToControl(const ControlRef& ref, UINT message, WPARAM wParam, LPARAM lParam);

// The platform id of a program's control id (the program id + 2024, wrapping as 32-bit values do).
int platformControlId(std::int32_t programId);

// True when control's class name (at most 9 characters read) is exactly name.
bool controlClassIs(HWND control, const char* name);

// The kind of list control; false with errorCode 31 when it is neither.
bool listKindOf(Kestrun& k, HWND control, ListKind& kind);

}  // namespace kestrun
