// Building menus from parsed item descriptions into a root menu (a menu bar or a pop-up menu).
#pragma once
#include <windows.h>

#include "menu_description.h"
#include "user_handles.h"

namespace kestrun {

// The menus one build made. Each is owned here until it is attached to a parent menu, which then
// destroys it with itself; whatever could not be attached (a T or S item written as a separator,
// a failed insertion) is destroyed when the tree goes.
class MenuTree {
public:
    // Adds the items in order to root:
    //  - T: a new menu becomes an entry of root (appended, or with insertAt inserted at
    //    *insertAt by position, which then advances) and the current menu; the stack of
    //    enclosing menus empties.
    //  - with "^" and a non-empty stack, the current menu becomes the enclosing one.
    //  - S: a new menu is appended to the current menu and becomes current (the old one is
    //    pushed).
    //  - I: a command is appended to the current menu.
    // Items before the first T go into root itself. The platform's failures leave the item out.
    void build(HMENU root, const MenuDescriptionList& items, int* insertAt);

private:
    // A new empty menu owned by the tree; null when none could be made.
    HMENU makeMenu();
    // Hands menu over to the parent it was just attached to.
    void attached(HMENU menu);

    win32::OwnedMenu made_[MenuDescriptionList::kMaxItems];
    int madeCount_ = 0;
};

}  // namespace kestrun
