#include "window_object.h"

#include "ui_services.h"

namespace kestrun::win32 {

namespace {

// The window property that links a platform window to its object. (The window's user data
// belongs to the program, which may set it with a statement.)
constexpr char kObjectProperty[] = "Kestrun.WindowObject";

// The object whose window CreateWindowEx is making: it is attached at that window's first
// message, which may come before WM_NCCREATE (WM_GETMINMAXINFO) and, for MDI children, carries
// the creation data in another shape.
thread_local WindowObject* objectBeingCreated = nullptr;

}  // namespace

WindowObject::~WindowObject() {
    if (!hwnd_) return;
    HWND window = hwnd_;
    const bool wasAttached = attached_;
    if (originalProc_) unsubclass();
    else detach();
    if (wasAttached || ::IsWindow(window)) ::DestroyWindow(window);
}

void WindowObject::destroyWindow() {
    if (!hwnd_) return;
    if (originalProc_) {
        // A control: its window goes with its class's procedure back in place.
        HWND window = hwnd_;
        unsubclass();
        ::DestroyWindow(window);
        return;
    }
    if (!attached_) {
        HWND window = hwnd_;
        hwnd_ = nullptr;
        ::DestroyWindow(window);
        return;
    }
    // WM_NCDESTROY detaches the object; a window that already went detaches here.
    if (!::IsWindow(hwnd_) || !::DestroyWindow(hwnd_)) detach();
}

void WindowObject::destroyAndDelete(WindowObject* object) {
    if (!object) return;
    object->destroyWindow();
    if (object->busy_ > 0)
        object->deleteWhenIdle_ = true;
    else
        delete object;
}

WindowObject* WindowObject::fromHandle(HWND window) {
    return window ? static_cast<WindowObject*>(::GetPropA(window, kObjectProperty)) : nullptr;
}

HWND WindowObject::createAttached(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu, void* createParam) {
    UiServices::ensureStarted();
    WindowObject* const outer = objectBeingCreated;
    objectBeingCreated = this;
    HWND window = ::CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                                    ::GetModuleHandleA(nullptr), createParam);
    objectBeingCreated = outer;
    if (!window && attached_) detach();  // attached, then creation failed
    return hwnd_;
}

HWND WindowObject::createDialogAttached(const DLGTEMPLATE* dialogTemplate, HWND parent) {
    UiServices::ensureStarted();
    WindowObject* const outer = objectBeingCreated;
    objectBeingCreated = this;
    HWND window = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), dialogTemplate, parent, dialogProcedure,
                                               reinterpret_cast<LPARAM>(this));
    objectBeingCreated = outer;
    if (!window && attached_) detach();
    return hwnd_;
}

INT_PTR WindowObject::runModalAttached(const DLGTEMPLATE* dialogTemplate, HWND owner) {
    UiServices::ensureStarted();
    WindowObject* const outer = objectBeingCreated;
    objectBeingCreated = this;
    const INT_PTR result = ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), dialogTemplate, owner,
                                                     dialogProcedure, reinterpret_cast<LPARAM>(this));
    // Made and ended, or never made: either way nothing of it is left.
    objectBeingCreated = outer;
    if (attached_ && !::IsWindow(hwnd_)) detach();
    return result;
}

LRESULT WindowObject::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (originalProc_) return callOriginal(message, wParam, lParam);
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

bool WindowObject::subclass(HWND window) {
    if (!window || hwnd_ || fromHandle(window)) return false;
    attach(window);
    const LONG_PTR previous = ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    if (!previous) {
        detach();
        return false;
    }
    originalProc_ = reinterpret_cast<WNDPROC>(previous);
    return true;
}

void WindowObject::unsubclass() {
    if (!originalProc_) return;
    if (hwnd_ && ::IsWindow(hwnd_))
        ::SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc_));
    originalProc_ = nullptr;
    detach();
}

LRESULT WindowObject::callOriginal(UINT message, WPARAM wParam, LPARAM lParam) {
    return originalProc_ ? ::CallWindowProcA(originalProc_, hwnd_, message, wParam, lParam)
                         : ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

void WindowObject::attach(HWND window) {
    hwnd_ = window;
    attached_ = true;
    ::SetPropA(window, kObjectProperty, this);
}

void WindowObject::detach() {
    if (attached_ && hwnd_) ::RemovePropA(hwnd_, kObjectProperty);
    attached_ = false;
    hwnd_ = nullptr;
}

WindowObject* WindowObject::objectFor(HWND window) {
    WindowObject* self = fromHandle(window);
    if (!self && objectBeingCreated && !objectBeingCreated->hwnd_) {
        self = objectBeingCreated;
        objectBeingCreated = nullptr;
        self->attach(window);
    }
    return self;
}

LRESULT CALLBACK WindowObject::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* self = objectFor(window);
    if (!self) return ::DefWindowProcA(window, message, wParam, lParam);

    ++self->busy_;
    LRESULT result;
    if (message == WM_NCDESTROY && self->originalProc_ && self->hwnd_ == window) {
        // A subclassed control's last message: its class sees it with its own procedure back.
        const WNDPROC original = self->originalProc_;
        self->unsubclass();
        result = ::CallWindowProcA(original, window, message, wParam, lParam);
    } else {
        result = self->windowProc(message, wParam, lParam);
        if (message == WM_NCDESTROY && self->hwnd_ == window) self->detach();
    }
    self->leave();
    return result;
}

// The dialog manager calls this from its own window procedure for every message of the dialog
// (from the first one on, the object being created is attached); FALSE leaves a message to its
// default processing.
INT_PTR CALLBACK WindowObject::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* self = objectFor(window);
    if (!self) return FALSE;

    ++self->busy_;
    const INT_PTR result = self->dialogProc(message, wParam, lParam);
    if (message == WM_NCDESTROY && self->hwnd_ == window) self->detach();
    self->leave();
    return result;
}

void WindowObject::leave() {
    if (--busy_ == 0 && deleteWhenIdle_) delete this;
}

}  // namespace kestrun::win32
