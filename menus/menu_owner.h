// The window side of the menu statements: the window or dialog whose menus a statement works on,
// and who owns a menu bar once it is given to a window or taken out of one.
//
// A window's menu bar belongs to its platform window, which destroys it with itself. A bar that a
// statement replaces, and a pop-up it removes from a bar, are destroyed by the statement, once;
// only an MDI frame's "&Window" menu, which the frame's MDI client still uses, is kept by the
// frame instead.
#pragma once
#include <windows.h>

#include "kestrun.h"
#include "user_handles.h"
#include "window_object.h"

namespace kestrun {

// Argument i as the window or dialog of a menu-building statement, whose variable may be empty:
// object is then null and the statement builds nothing. False with errorCode set: the fetch's
// error, or 25 for a number that is no window or dialog the program holds.
bool fetchMenuWindow(Kestrun& k, Statement* st, int i, win32::WindowObject*& object);

// The menu bar of object's window; null when it has none (or no window).
HMENU menuBarOf(const win32::WindowObject* object);

// Makes bar the menu bar of object's window and redraws the bar. The window then owns it and the
// bar it had before is destroyed (unless it is bar itself). When the window cannot take a menu
// (it is gone, or a child window) bar stays with the caller. True when the window took it.
bool giveMenuBar(win32::WindowObject* object, win32::OwnedMenu& bar);

// Disposes of a pop-up menu just taken out of object's menu bar: destroyed, unless it is an MDI
// frame's "&Window" menu, which the frame keeps.
void disposeTakenMenu(win32::WindowObject* object, HMENU menu);

}  // namespace kestrun
