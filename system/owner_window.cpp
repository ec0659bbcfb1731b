/*
 * Turns a fetched owner argument into a live window or dialog object, then keeps that object's
 * window in use while a modal box is shown over it.
 */
#include "owner_window.h"

namespace kestrun {

bool fetchOwnerObject(Kestrun& k, Statement* st, int i, win32::WindowObject*& owner) {
    owner = nullptr;
    ArgValue value;
    if (!k.getArg(value, st, i, WantWindowOrDialog)) return false;
    void* object = reinterpret_cast<void*>(value.object);
    // A value that is no live object leaves owner null, yet the fetch still succeeds.
    if (object && k.isLiveObject(object)) owner = static_cast<win32::WindowObject*>(object);
    return true;
}

OwnerInUse::OwnerInUse(Kestrun& k, win32::WindowObject* owner) {
    if (!owner || !k.isLiveObject(owner)) return;
    guard_.emplace(owner);
    handle_ = owner->hwnd();
}

}  // namespace kestrun
