// Pop-up menus shown at a point of a window.
#include <windows.h>

#include "menu_description.h"
#include "menu_owner.h"
#include "menu_tree.h"
#include "results.h"

namespace kestrun {

// MENUPOPUP window, x, y, description... Shows a pop-up menu built from the descriptions with its
// top left corner at the window's client point (x, y) and returns when it has closed; the menu is
// then destroyed. A chosen command reaches the window as a menu command, which the program's
// handler sees as a menu event once the program waits again. A window variable without a window
// shows nothing.
Statement* Kestrun::CmdMenuPopup(Statement* st) {
    win32::WindowObject* object;
    if (!fetchMenuWindow(*this, st, 0, object)) return nullptr;
    ArgValue x, y;
    if (!getArg(x, st, 1, WantAnyNumber) || !getArg(y, st, 2, WantAnyNumber)) return nullptr;
    MenuDescriptionList items;
    if (!items.read(*this, st, 3)) return nullptr;
    if (!object || !isLiveObject(object) || !object->hwnd()) return st;
    win32::OwnedMenu popup(::CreatePopupMenu());
    if (!popup) return st;
    MenuTree tree;
    tree.build(popup.get(), items, nullptr);
    POINT at{x.intValue, y.intValue};
    ::ClientToScreen(object->hwnd(), &at);
    // While the menu is open the window's messages reach the program, whose handler may close it.
    win32::WindowObject::UseGuard inUse(object);
    ::TrackPopupMenu(popup.get(), TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x, at.y, 0, object->hwnd(), nullptr);
    return st;
}

}  // namespace kestrun
