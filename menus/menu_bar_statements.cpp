// Menu bars: built from item descriptions (a new bar, or entries inserted into the bar a window
// has) and loaded from the executable's menu resources.
#include <windows.h>

#include <cstring>

#include "menu_description.h"
#include "menu_owner.h"
#include "menu_tree.h"
#include "results.h"

namespace kestrun {

namespace {

// The window a menu-building statement fetched at its start, when it still holds it after its
// descriptions were read (an expression in them may have run a subroutine that closed it).
win32::WindowObject* stillHeld(Kestrun& k, win32::WindowObject* object) {
    return object && k.isLiveObject(object) ? object : nullptr;
}

}  // namespace

// MENUSETBAR window, description... A new menu bar from the descriptions (an empty one without
// any) replaces the window's. A window variable without a window builds nothing.
Statement* Kestrun::CmdMenuSetBar(Statement* st) {
    win32::WindowObject* object;
    if (!fetchMenuWindow(*this, st, 0, object)) return nullptr;
    MenuDescriptionList items;
    if (!items.read(*this, st, 1)) return nullptr;
    object = stillHeld(*this, object);
    if (!object) return st;
    win32::OwnedMenu bar(::CreateMenu());
    if (!bar) return st;
    MenuTree tree;
    tree.build(bar.get(), items, nullptr);
    giveMenuBar(object, bar);
    return st;
}

// MENUINSERT window, position, description... T items become entries of the window's bar (a new
// empty one when it has none) at position and the positions after it; S and I items go where
// MENUSETBAR puts them.
Statement* Kestrun::CmdMenuInsert(Statement* st) {
    win32::WindowObject* object;
    if (!fetchMenuWindow(*this, st, 0, object)) return nullptr;
    ArgValue position;
    if (!getArg(position, st, 1, WantAnyNumber)) return nullptr;
    MenuDescriptionList items;
    if (!items.read(*this, st, 2)) return nullptr;
    object = stillHeld(*this, object);
    if (!object || !object->hwnd()) return st;
    HMENU existing = menuBarOf(object);
    win32::OwnedMenu newBar(existing ? nullptr : ::CreateMenu());
    HMENU bar = existing ? existing : newBar.get();
    if (!bar) return st;
    int insertAt = position.intValue;
    MenuTree tree;
    tree.build(bar, items, &insertAt);
    if (newBar) giveMenuBar(object, newBar);
    else ::DrawMenuBar(object->hwnd());
    return st;
}

// MENULOAD(window, resource): 1 when the executable's menu resource (a STRING name, or a number
// taken as the resource id) loaded, else 0. A loaded menu becomes the window's bar; with a window
// variable that holds no window it is destroyed again.
Statement* Kestrun::CmdMenuLoad(Statement* st) {
    win32::WindowObject* object;
    if (!fetchMenuWindow(*this, st, 0, object)) return nullptr;
    ArgValue resource;
    if (!getArg(resource, st, 1, WantAny)) return nullptr;
    win32::OwnedMenu menu;
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    switch (resource.valueType) {
        case TypeString: {
            const TextView name = textOf(*this, resource);
            // The name may be a variable's storage without terminator in reach: load from a copy.
            char copy[256];
            if (name.length >= sizeof copy) break;  // longer than any resource name
            std::memcpy(copy, name.text, name.length);
            copy[name.length] = '\0';
            menu.reset(::LoadMenuA(module, copy));
            break;
        }
        case TypeInt: case TypeFloat: case TypeDouble: case TypeInt64: case TypeUInt64: case TypeUInt:
            // Resource ids are 1 to 65535; any other number would be read as a name's address.
            if (resource.int64Value >= 1 && resource.int64Value <= 0xFFFF)
                menu.reset(::LoadMenuA(module, MAKEINTRESOURCEA(resource.int64Value)));
            break;
        default:
            return failStatement(*this, 56);
    }
    const bool loaded = static_cast<bool>(menu);
    object = stillHeld(*this, object);
    if (loaded && object) giveMenuBar(object, menu);
    return setIntResult(*this, st, loaded ? 1 : 0);
}

}  // namespace kestrun
