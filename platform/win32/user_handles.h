// Owners of USER handles that the engine makes and may have to give back on a failure path.
#pragma once
#include <windows.h>

#include <utility>

namespace kestrun::win32 {

// A menu: DestroyMenu when the owner goes, unless it was handed over (to a menu bar, a window or a
// parent menu, which then destroys it with itself).
class OwnedMenu {
public:
    OwnedMenu() = default;
    explicit OwnedMenu(HMENU menu) : menu_(menu) {}
    ~OwnedMenu() {
        if (menu_) ::DestroyMenu(menu_);
    }
    OwnedMenu(const OwnedMenu&) = delete;
    OwnedMenu& operator=(const OwnedMenu&) = delete;
    HMENU get() const { return menu_; }
    explicit operator bool() const { return menu_ != nullptr; }
    // Hands the menu over; the new owner destroys it.
    HMENU release() { return std::exchange(menu_, nullptr); }

private:
    HMENU menu_ = nullptr;
};

}  // namespace kestrun::win32
