// The window a message box or a file dialog is shown over: a window or dialog of the program, or
// none. The owner is fetched with the statement's first arguments, but the box is shown only after
// the rest are fetched, and those may run program code that closes it; the box then has no owner.
#pragma once
#include <windows.h>

#include <optional>

#include "kestrun.h"
#include "window_object.h"

namespace kestrun {

// Fetches argument i as an owner (wanted WantWindowOrDialog). owner becomes the window or dialog
// object, or null for 0 and for any value that is no window or dialog the program holds (a stray
// number is never taken for an object). False with errorCode set when the fetch fails.
bool fetchOwnerObject(Kestrun& k, Statement* st, int i, win32::WindowObject*& owner);

// The platform window of an owner fetched earlier, kept in use (its deletion deferred) while a
// modal box runs the program's event handlers over it. An owner the program no longer holds, or
// one without a window, gives no owner.
class OwnerInUse {
public:
    OwnerInUse(Kestrun& k, win32::WindowObject* owner);
    OwnerInUse(const OwnerInUse&) = delete;
    OwnerInUse& operator=(const OwnerInUse&) = delete;
    HWND handle() const { return handle_; }

private:
    std::optional<win32::WindowObject::UseGuard> guard_;
    HWND handle_ = nullptr;
};

}  // namespace kestrun
