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
    // Destroys the menu held, if any, and takes menu.
    void reset(HMENU menu = nullptr) {
        if (menu_ && menu_ != menu) ::DestroyMenu(menu_);
        menu_ = menu;
    }

private:
    HMENU menu_ = nullptr;
};

// An icon or a cursor the engine made or loaded (not a shared one, which the system keeps):
// DestroyIcon or DestroyCursor when the owner goes.
template <typename Handle, typename Destroy>
class OwnedUserImage {
public:
    OwnedUserImage() = default;
    explicit OwnedUserImage(Handle handle) : handle_(handle) {}
    ~OwnedUserImage() { reset(); }
    OwnedUserImage(const OwnedUserImage&) = delete;
    OwnedUserImage& operator=(const OwnedUserImage&) = delete;
    OwnedUserImage(OwnedUserImage&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedUserImage& operator=(OwnedUserImage&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset(Handle handle = nullptr) {
        if (handle_ && handle_ != handle) Destroy{}(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

struct DestroyIconCall {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
struct DestroyCursorCall {
    void operator()(HCURSOR cursor) const { ::DestroyCursor(cursor); }
};
using OwnedIcon = OwnedUserImage<HICON, DestroyIconCall>;
using OwnedCursor = OwnedUserImage<HCURSOR, DestroyCursorCall>;

}  // namespace kestrun::win32
