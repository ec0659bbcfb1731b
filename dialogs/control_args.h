// What the control statements share: the control an id names, and the kind of list it is.
#pragma once
#include <windows.h>

#include "kestrun.h"

namespace kestrun {

// How a list statement speaks to a control: list box or combo box messages.
enum class ListKind { ListBox, ComboBox };

// The control with the program id in argument 1 of the window or dialog in argument 0. Null
// with errorCode set: the fetch's error, 25 (no window or dialog held), 30 (no such control).
HWND fetchControl(Kestrun& k, Statement* st);

// True when control's class name (at most 9 characters read) is exactly name.
bool controlClassIs(HWND control, const char* name);

// The kind of list control; false with errorCode 31 when it is neither.
bool listKindOf(Kestrun& k, HWND control, ListKind& kind);

}  // namespace kestrun
