// Base of every window and dialog object the program owns, and the one window procedure of the
// window classes the engine registers. The interpreter keeps these objects as opaque pointers (in
// WINDOW and DIALOG variables and in its object list) and reaches them through the host, which
// knows this base.
//
// An object is attached to its platform window from the window's first message to its last
// (WM_NCDESTROY); every message in between goes to the object's windowProc. An object may be
// deleted while one of its own messages is being processed (a program's event handler closes the
// window whose event it handles): destroyAndDelete then defers the deletion until the processing
// of that message has returned, so no frame on the stack ever uses a deleted object.
#pragma once
#include <windows.h>

#include <cstddef>

namespace kestrun::win32 {

class WindowObject {
public:
    WindowObject() = default;
    // Destroys the platform window if it is still there (detached first, so none of its last
    // messages reaches a half-destroyed object).
    virtual ~WindowObject();
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    // Destroys the platform window; the object stays and may be deleted later.
    virtual void destroyWindow();
    // The platform window, or null before creation and after destruction.
    HWND hwnd() const { return hwnd_; }

    // The name of the program's handler subroutine that receives this object's events; empty
    // when there is none.
    virtual const char* eventHandlerName() const { return ""; }
    // True for dialogs (their events differ in a few rules from those of windows).
    virtual bool isDialog() const { return false; }
    // Writes text at the current drawing position (the print statement's window output); objects
    // that cannot show text ignore it.
    virtual void printText(const char* text, std::size_t length) {}

    // Destroys object's window and deletes it, at once or, while one of its messages is being
    // processed, when that processing ends. Null is ignored.
    static void destroyAndDelete(WindowObject* object);

    // Keeps an object from being deleted while a piece of work that runs program code (through
    // the messages it causes) still uses it: a deletion asked for meanwhile waits until the guard
    // goes. The object must be alive when the guard is made.
    class UseGuard {
    public:
        explicit UseGuard(WindowObject* object) : object_(object) { ++object_->busy_; }
        ~UseGuard() { object_->leave(); }
        UseGuard(const UseGuard&) = delete;
        UseGuard& operator=(const UseGuard&) = delete;

    private:
        WindowObject* object_;
    };

    // The window procedure of every class registered for program windows, and of the controls
    // this layer subclasses.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog procedure of every dialog made with createDialogAttached or runModalAttached.
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The object attached to window, or null.
    static WindowObject* fromHandle(HWND window);

protected:
    // Creates the platform window (CreateWindowExA) with this object attached from its first
    // message on; the class must use procedure. The window, or null when creation failed.
    HWND createAttached(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, void* createParam);
    // Takes a window of a class the engine does not own (a system class) as this object's
    // window, without seeing its messages.
    void adopt(HWND window) { hwnd_ = window; }

    // Creates a modeless dialog from an in-memory template (CreateDialogIndirectParamA) with this
    // object attached from its first message on; its messages go to dialogProc. The dialog, or
    // null when creation failed.
    HWND createDialogAttached(const DLGTEMPLATE* dialogTemplate, HWND parent);
    // Runs a modal dialog from an in-memory template (DialogBoxIndirectParamA) with this object
    // attached, as createDialogAttached; returns the dialog's end value, -1 when it could not be
    // made.
    INT_PTR runModalAttached(const DLGTEMPLATE* dialogTemplate, HWND owner);

    // Processes one message of the attached window. The default is the platform's default
    // processing (for a subclassed control, its class's own procedure).
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Processes one message of an attached dialog as a dialog procedure does: the value for the
    // dialog manager (FALSE leaves the message to its default processing).
    virtual INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) { return FALSE; }

    // Takes an existing window of a system class (a control) as this object's window and sees
    // its messages first (windowProc; callOriginal gives them to the class). The object lets go
    // at the window's WM_NCDESTROY or when unsubclassed. False when the window is already some
    // object's or the platform refuses.
    bool subclass(HWND window);
    // Gives the window back to its class's procedure and lets go of it (the window stays).
    void unsubclass();
    bool isSubclassed() const { return originalProc_ != nullptr; }
    // The class's own processing of a message of a subclassed window.
    LRESULT callOriginal(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void attach(HWND window);
    void detach();
    // The object a message of window belongs to: attached, or being created right now.
    static WindowObject* objectFor(HWND window);
    // Ends one use (a message or a guard); deletes the object when a deletion waits for it.
    void leave();

    HWND hwnd_ = nullptr;
    bool attached_ = false;     // hwnd_'s messages reach windowProc
    int busy_ = 0;              // messages of this object now being processed (they nest)
    WNDPROC originalProc_ = nullptr;  // the class's procedure of a subclassed window
    bool deleteWhenIdle_ = false;
};

// Deletes the objects of a window's or dialog's child list with destroyAndDelete and empties
// the list: a control whose own message is still being processed (a click whose notification ran
// the program's handler, which closed the parent) goes when that message has been processed.
template <typename List>
void releaseChildren(List& children) {
    for (auto& child : children) WindowObject::destroyAndDelete(child.release());
    children.clear();
}

// A window of a class the engine does not own (the MDI client): owned, destroyed with its owner,
// its messages left to its own class.
class ForeignWindow : public WindowObject {
public:
    explicit ForeignWindow(HWND window) { adopt(window); }
};

}  // namespace kestrun::win32
