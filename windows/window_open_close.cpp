// Opening and closing program windows.
#include <windows.h>

#include <cstring>
#include <new>

#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

constexpr std::size_t kTitleLength = 254;

// The parent of a new window (argument 6): a window or dialog of the program (parentObject), or
// none. Syntax errors and unknown names stop the statement (false); any other value that is no
// window or dialog the program holds (0, an empty text) means no parent.
bool fetchParent(Kestrun& k, Statement* st, win32::WindowObject*& parentObject, CKestrunWnd*& parentWindow,
                 HWND& parentHandle) {
    parentObject = nullptr;
    parentWindow = nullptr;
    parentHandle = nullptr;
    ArgValue value;
    if (!k.getArg(value, st, 6, WantWindowOrDialog)) {
        if (k.errorCode == 1 || k.errorCode == 10) return false;
        k.errorCode = 0;
        return true;
    }
    void* object = reinterpret_cast<void*>(value.object);
    if (!object || !k.isLiveObject(object)) return true;
    auto* parent = static_cast<win32::WindowObject*>(object);
    parentObject = parent;
    if (value.valueType == TypeWindow) {
        parentWindow = dynamic_cast<CKestrunWnd*>(parent);
        if (parentWindow) parentHandle = parentWindow->clientArea();
    } else {
        parentHandle = parent->hwnd();
    }
    return true;
}

}  // namespace

// OPENWINDOW variable, x, y, width, height, flags, parent, title, handler.
// 1. Nine arguments (else 56). The WINDOW variable (14 for another type) must be empty (26), also
//    once the other arguments are fetched; it is held (not deletable) meanwhile.
// 2. Position, size and flags; the parent (a window makes the new one its child, an MDI frame
//    makes it a document window; a dialog makes it a child of the dialog); the title (at most 254
//    characters); the handler, which must be a label (14).
// 3. The object goes into the variable before its window is made, so the handler that sees the
//    window's first events can name it. The style: the flags without the engine's own options;
//    child windows are clipped among siblings, top-level ones clip their children and are pop-ups;
//    a caption and system menu unless flag 0x40. Flag 0x100 puts a browser control over the client
//    area (the window stays open without one when the control cannot be made).
// 4. INT 1 when the window was made (it then joins the object list), 0 when not (the object stays
//    in the variable until the window is closed).
Statement* Kestrun::CmdOpenWindow(Statement* st) {
    if (st->argCount != 9) return failStatement(*this, 56);
    Variable* variable = variableNamed(*this, st, 0);
    if (!variable) return nullptr;
    // The other arguments may run program code: the variable stays held until the object is in it.
    if (!pins.pin(variable)) return failStatement(*this, 2);
    if (variable->type != TypeWindow || !variable->data) return failStatement(*this, 14);
    if (objectSlotValue(variable) != 0) return failStatement(*this, 26);
    std::uint8_t* const slot = variable->data;

    std::int32_t x, y, width, height, flagValue;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !fetchInt(*this, st, 3, width) ||
        !fetchInt(*this, st, 4, height) || !fetchInt(*this, st, 5, flagValue))
        return nullptr;
    const std::uint32_t flags = static_cast<std::uint32_t>(flagValue);

    win32::WindowObject* parentObject = nullptr;
    CKestrunWnd* parentWindow = nullptr;
    HWND parentHandle = nullptr;
    if (!fetchParent(*this, st, parentObject, parentWindow, parentHandle)) return nullptr;

    ArgValue titleValue;
    if (!getArg(titleValue, st, 7, TypeString)) return nullptr;
    char title[kTitleLength + 1];
    const TextView titleText = textOf(*this, titleValue);
    const std::size_t titleLength = titleText.length < kTitleLength ? titleText.length : kTitleLength;
    std::memcpy(title, titleText.text, titleLength);
    title[titleLength] = '\0';

    Variable* label = variableNamed(*this, st, 8);
    if (!label) return nullptr;
    if (label->type != TypeLabel) return failStatement(*this, 14);
    // The title and the handler's lookup may have run program code: a parent it closed is no
    // parent any more, and a window it opened into the variable keeps the variable.
    if (parentObject && !isLiveObject(parentObject)) {
        parentWindow = nullptr;
        parentHandle = nullptr;
    }
    std::uint32_t held = 0;
    std::memcpy(&held, slot, sizeof held);
    if (held != 0) return failStatement(*this, 26);

    auto* window = new (std::nothrow) CKestrunWnd(this, label->name, (flags & kOpenNoSurface) == 0);
    if (!window) return failStatement(*this, 2);
    if (!liveObjects.addHead(window)) {
        delete window;
        return failStatement(*this, 2);
    }
    setObjectSlot(slot, window);

    CKestrunWnd::Placement placement;
    placement.x = x;
    placement.y = y;
    placement.width = width;
    placement.height = height;
    placement.mdiFrame = (flags & kOpenMdiFrame) != 0;
    placement.mdiChild = parentWindow && parentWindow->isMdiFrame();
    placement.browser = (flags & kOpenBrowser) != 0;
    const bool hasParent = parentHandle != nullptr;
    DWORD style = stylePartOfOpenFlags(flags);
    style |= hasParent ? (WS_CHILD | WS_CLIPSIBLINGS) : WS_CLIPCHILDREN;
    if (!(flags & kOpenNoCaption)) style |= WS_CAPTION | WS_SYSMENU;
    if (!hasParent) style |= WS_POPUP;
    placement.style = style;
    placement.parent = parentHandle;
    if (placement.mdiChild)
        placement.exStyle = WS_EX_MDICHILD;
    else if (flags & kOpenToolWindow)
        placement.exStyle = WS_EX_TOOLWINDOW;

    const char* className = placement.mdiFrame ? workspaceWindowClass.c_str() : whiteWindowClass.c_str();
    bool created;
    bool stillLive;
    {
        // The handler sees the window's first events and may close it meanwhile.
        win32::WindowObject::UseGuard inUse(window);
        created = window->create(className, title, placement);
        stillLive = isLiveObject(window);
    }
    if (!created || !stillLive) return setIntResult(*this, st, 0);
    if (!objectList.addHead(window)) return failStatement(*this, 2);
    return setIntResult(*this, st, 1);
}

// CLOSEWINDOW window. One argument (else 56), a window of the program (25). The window leaves the
// object list, the variable that named it (also through the event-window constant) is emptied,
// the platform window is destroyed (its last event, 2, reaches the handler), it stops being the
// print window and the event-window entry is cleared; the object is deleted when a variable named
// it. Given as a plain number the object stays with the variable that holds it.
Statement* Kestrun::CmdCloseWindow(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    ArgValue value;
    if (!getArg(value, st, 0, TypeWindow)) return nullptr;
    void* object = reinterpret_cast<void*>(value.object);
    if (!object || !isLiveObject(object)) return failStatement(*this, 25);
    auto* window = static_cast<win32::WindowObject*>(object);

    objectList.remove(object);
    const bool named = value.variable != nullptr && value.address != nullptr;
    if (named) setObjectSlot(value.address, nullptr);
    {
        win32::WindowObject::UseGuard inUse(window);
        window->destroyWindow();
    }
    if (outputWindow == object) outputWindow = nullptr;
    constants[kWindowConstant] = 0;
    if (named && liveObjects.remove(object)) win32::WindowObject::destroyAndDelete(window);
    return st;
}

}  // namespace kestrun
