/*
 * Adds parsed descriptions to a root menu and keeps a stack of enclosing menus as it goes.
 * makeMenu puts each new sub-menu in the tree's own slots, and attached gives a slot up once a
 * parent holds its menu, so any menu that no parent took is destroyed with the tree.
 */
#include "menu_tree.h"

namespace kestrun {

namespace {

// Pop-up entries pass their menu handle where commands pass an id.
UINT_PTR handleWord(HMENU menu) { return reinterpret_cast<UINT_PTR>(menu); }

}  // namespace

HMENU MenuTree::makeMenu() {
    if (madeCount_ >= MenuDescriptionList::kMaxItems) return nullptr;
    HMENU menu = ::CreateMenu();
    if (menu) made_[madeCount_++].reset(menu);
    return menu;
}

void MenuTree::attached(HMENU menu) {
    for (int i = 0; i < madeCount_; ++i)
        if (made_[i].get() == menu) made_[i].release();
}

void MenuTree::build(HMENU root, const MenuDescriptionList& items, int* insertAt) {
    HMENU current = root;
    HMENU enclosing[MenuDescriptionList::kMaxItems];
    int depth = 0;
    for (int i = 0; i < items.count(); ++i) {
        const MenuItemDescription& item = items[i];
        if (item.kind == 'T') {
            HMENU menu = makeMenu();
            current = menu;
            depth = 0;
            if (!menu) continue;
            bool added;
            if (insertAt)
                added = ::InsertMenuA(root, static_cast<UINT>((*insertAt)++), item.flags | MF_BYPOSITION, handleWord(menu),
                                      item.text);
            else
                added = ::AppendMenuA(root, item.flags, handleWord(menu), item.text);
            // A separator entry carries no MF_POPUP, so its menu stays with the tree.
            if (added && !item.separator) attached(menu);
            continue;
        }
        if (item.returnUp && depth > 0) current = enclosing[--depth];
        // After a T whose menu could not be made, items are skipped until the next T.
        if (!current) continue;
        if (item.kind == 'S') {
            HMENU menu = makeMenu();
            if (!menu) continue;
            if (::AppendMenuA(current, item.flags, handleWord(menu), item.text) && !item.separator) attached(menu);
            enclosing[depth++] = current;
            current = menu;
        } else {
            ::AppendMenuA(current, item.flags, item.id, item.text);
        }
    }
}

}  // namespace kestrun
