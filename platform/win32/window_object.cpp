#include "window_object.h"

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
    detach();
    if (wasAttached || ::IsWindow(window)) ::DestroyWindow(window);
}

void WindowObject::destroyWindow() {
    if (!hwnd_) return;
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
    WindowObject* const outer = objectBeingCreated;
    objectBeingCreated = this;
    HWND window = ::CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                                    ::GetModuleHandleA(nullptr), createParam);
    objectBeingCreated = outer;
    if (!window && attached_) detach();  // attached, then creation failed
    return hwnd_;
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

LRESULT CALLBACK WindowObject::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* self = fromHandle(window);
    if (!self && objectBeingCreated && !objectBeingCreated->hwnd_) {
        self = objectBeingCreated;
        objectBeingCreated = nullptr;
        self->attach(window);
    }
    if (!self) return ::DefWindowProcA(window, message, wParam, lParam);

    ++self->busy_;
    const LRESULT result = self->windowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY && self->hwnd_ == window) self->detach();
    self->leave();
    return result;
}

void WindowObject::leave() {
    if (--busy_ == 0 && deleteWhenIdle_) delete this;
}

}  // namespace kestrun::win32
