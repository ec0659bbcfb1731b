#include "menu_owner.h"

#include "kestrun_wnd.h"

namespace kestrun {

namespace {

// The "&Window" menu of object when it is an MDI frame whose menu it still is; otherwise null.
HMENU mdiWindowMenuOf(win32::WindowObject* object) {
    auto* window = dynamic_cast<CKestrunWnd*>(object);
    return window && window->isMdiFrame() ? window->mdiWindowMenu : nullptr;
}

// Takes an MDI frame's "&Window" menu out of a bar that is about to be destroyed, into the
// frame's keeping.
void keepMdiWindowMenu(win32::WindowObject* object, HMENU bar) {
    HMENU windowMenu = mdiWindowMenuOf(object);
    if (!windowMenu) return;
    const int count = ::GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        if (::GetSubMenu(bar, i) != windowMenu) continue;
        if (::RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION))
            static_cast<CKestrunWnd*>(object)->mdiWindowMenuOutOfBar.reset(windowMenu);
        return;
    }
}

}  // namespace

bool fetchMenuWindow(Kestrun& k, Statement* st, int i, win32::WindowObject*& object) {
    object = nullptr;
    ArgValue value;
    if (!k.getArg(value, st, i, WantWindowOrDialog)) return false;
    void* word = reinterpret_cast<void*>(value.object);
    if (!word) return true;
    if (!k.isLiveObject(word)) {
        k.errorCode = 25;
        return false;
    }
    object = static_cast<win32::WindowObject*>(word);
    return true;
}

HMENU menuBarOf(const win32::WindowObject* object) {
    return object && object->hwnd() ? ::GetMenu(object->hwnd()) : nullptr;
}

bool giveMenuBar(win32::WindowObject* object, win32::OwnedMenu& bar) {
    HWND window = object->hwnd();
    if (!window || !::IsWindow(window)) return false;
    win32::WindowObject::UseGuard inUse(object);
    HMENU replaced = ::GetMenu(window);
    // Setting the menu sizes the window's frame, which the program's handler sees; the handler may
    // set another bar meanwhile, which the window then holds instead.
    if (!::SetMenu(window, bar.get())) return false;
    HMENU given = bar.release();
    if (::IsWindow(window)) ::DrawMenuBar(window);
    if (replaced && replaced != given) {
        keepMdiWindowMenu(object, replaced);
        ::DestroyMenu(replaced);
    }
    return true;
}

void disposeTakenMenu(win32::WindowObject* object, HMENU menu) {
    if (!menu) return;
    if (menu == mdiWindowMenuOf(object)) {
        static_cast<CKestrunWnd*>(object)->mdiWindowMenuOutOfBar.reset(menu);
        return;
    }
    ::DestroyMenu(menu);
}

}  // namespace kestrun
