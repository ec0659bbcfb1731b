// Single items of a window's menu bar: enabling and checking them, appending an item to one of
// the bar's pop-ups and removing items or whole pop-ups. Each does nothing when the window has no
// menu bar (appending and removing also when the bar has no pop-up at the position).
#include <windows.h>

#include <cstring>

#include "menu_owner.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// Longest item text MENUAPPENDITEM keeps.
constexpr std::size_t kAppendedTextLength = 254;

// The platform id of the program's command id.
UINT platformId(std::int32_t id) { return static_cast<UINT>(id + kControlIdOffset); }

// A pop-up position of the statements: negative positions are the first.
UINT popupPosition(std::int32_t position) { return static_cast<UINT>(position < 0 ? 0 : position); }

}  // namespace

// MENUENABLETOP window, position, flag: enables (flag not 0) or greys the bar's entry at that
// position and redraws the bar.
Statement* Kestrun::CmdMenuEnableTop(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t position, flag;
    if (!fetchInt(*this, st, 1, position) || !fetchInt(*this, st, 2, flag)) return nullptr;
    HMENU bar = menuBarOf(object);
    if (!bar) return st;
    ::EnableMenuItem(bar, static_cast<UINT>(position), MF_BYPOSITION | (flag ? MF_ENABLED : MF_GRAYED));
    ::DrawMenuBar(object->hwnd());
    return st;
}

// MENUENABLEITEM window, id, flag: enables (flag not 0) or greys the command with that id
// wherever it is in the window's menu.
Statement* Kestrun::CmdMenuEnableItem(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t id, flag;
    if (!fetchInt(*this, st, 1, id) || !fetchInt(*this, st, 2, flag)) return nullptr;
    if (HMENU bar = menuBarOf(object)) ::EnableMenuItem(bar, platformId(id), MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
    return st;
}

// MENUCHECKITEM window, id, flag: checks (flag not 0) or unchecks the command with that id.
Statement* Kestrun::CmdMenuCheckItem(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t id, flag;
    if (!fetchInt(*this, st, 1, id) || !fetchInt(*this, st, 2, flag)) return nullptr;
    if (HMENU bar = menuBarOf(object)) ::CheckMenuItem(bar, platformId(id), MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
    return st;
}

// MENUAPPENDITEM window, position, text, flags, id: appends a command (a separator when the text
// begins with "-") to the pop-up at that position of the bar. At most 254 characters of the text
// are kept.
Statement* Kestrun::CmdMenuAppendItem(Statement* st) {
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t position;
    if (!fetchInt(*this, st, 1, position)) return nullptr;
    ArgValue text;
    if (!getArg(text, st, 2, TypeString)) return nullptr;
    char kept[kAppendedTextLength + 1];
    const TextView view = textOf(*this, text);
    const std::size_t length = view.length < kAppendedTextLength ? view.length : kAppendedTextLength;
    std::memcpy(kept, view.text, length);
    kept[length] = '\0';
    std::int32_t flags, id;
    if (!fetchInt(*this, st, 3, flags) || !fetchInt(*this, st, 4, id)) return nullptr;
    if (!isLiveObject(object)) return st;
    HMENU popup = ::GetSubMenu(menuBarOf(object), static_cast<int>(popupPosition(position)));
    if (!popup) return st;
    // MF_POPUP would take the id for a menu handle: a program cannot give one.
    UINT itemFlags = static_cast<UINT>(flags) & ~static_cast<UINT>(MF_POPUP);
    if (kept[0] == '-') itemFlags |= MF_SEPARATOR;
    ::AppendMenuA(popup, itemFlags, platformId(id), kept);
    return st;
}

// MENUREMOVEITEM window, position, id: with an id, removes that command from the pop-up at the
// position; with id 0, removes the pop-up itself from the bar and destroys it. The bar is
// redrawn only when something next redraws it.
Statement* Kestrun::CmdMenuRemoveItem(Statement* st) {
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t position, id;
    if (!fetchInt(*this, st, 1, position) || !fetchInt(*this, st, 2, id)) return nullptr;
    if (!isLiveObject(object)) return st;
    HMENU bar = menuBarOf(object);
    const UINT at = popupPosition(position);
    HMENU popup = ::GetSubMenu(bar, static_cast<int>(at));
    if (!popup) return st;
    if (id != 0) {
        // A command that is itself a pop-up (a sub-menu) goes with what it holds.
        ::DeleteMenu(popup, platformId(id), MF_BYCOMMAND);
        return st;
    }
    if (::RemoveMenu(bar, at, MF_BYPOSITION)) disposeTakenMenu(object, popup);
    return st;
}

}  // namespace kestrun
