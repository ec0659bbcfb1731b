// Creating, showing, centring and closing dialogs.
#include <windows.h>

#include <cstring>
#include <new>

#include "dialog_args.h"
#include "kestrun_dlg.h"
#include "results.h"
#include "text_util.h"
#include "window_args.h"

namespace kestrun {

namespace {

constexpr std::size_t kCaptionLength = 254;

// The parent window of a new dialog (argument 6): a window of the program, or none. Syntax
// errors and unknown names stop the statement (false); any other value that is no window the
// program holds (0, a text) means no parent.
bool fetchDialogParent(Kestrun& k, Statement* st, win32::WindowObject*& parent) {
    parent = nullptr;
    ArgValue value;
    if (!k.getArg(value, st, 6, TypeWindow)) {
        if (k.errorCode == 0 || k.errorCode == 1 || k.errorCode == 10) return false;
        k.errorCode = 0;
        return true;
    }
    void* object = reinterpret_cast<void*>(value.object);
    if (object && k.isLiveObject(object)) parent = static_cast<win32::WindowObject*>(object);
    return true;
}

// The window of the dialog's parent when the program still holds it; else none.
HWND parentHandle(Kestrun& k, const CKestrunDlg* dialog) {
    win32::WindowObject* parent = dialog->parentWindow;
    return parent && k.isLiveObject(parent) ? parent->hwnd() : nullptr;
}

// A dialog argument of the show statements: any failure to fetch it is 56; a dialog the program
// does not hold, 25.
CKestrunDlg* fetchShownDialog(Kestrun& k, Statement* st) {
    CKestrunDlg* dialog = fetchDialog(k, st, 0);
    if (!dialog && k.errorCode != 25) k.errorCode = 56;
    return dialog;
}

// Centres window over its parent's client area (a child) or its owner (a pop-up), or on the
// work area of its monitor when it has neither or the owner is hidden or minimised; kept
// inside that work area.
void centreWindow(HWND window) {
    RECT own{};
    ::GetWindowRect(window, &own);
    const LONG style = ::GetWindowLongA(window, GWL_STYLE);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT bounds = monitor.rcWork;
    RECT over = bounds;
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(window);
        ::GetClientRect(parent, &bounds);
        over = bounds;
        const int width = own.right - own.left, height = own.bottom - own.top;
        const int x = (over.left + over.right - width) / 2, y = (over.top + over.bottom - height) / 2;
        ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    HWND owner = ::GetWindow(window, GW_OWNER);
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &over);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int x = (over.left + over.right - width) / 2, y = (over.top + over.bottom - height) / 2;
    if (x + width > bounds.right) x = bounds.right - width;
    if (x < bounds.left) x = bounds.left;
    if (y + height > bounds.bottom) y = bounds.bottom - height;
    if (y < bounds.top) y = bounds.top;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// DIALOGCREATE variable, x, y, width, height, style, parent, caption, handler.
// 1. Nine arguments (else 56). The DIALOG variable (14 for another type) must be empty (26).
// 2. Position, size and style; the parent (a window of the program, or none); the caption (at
//    most 254 characters); the handler, which must be a label (14).
// 3. The dialog goes into the variable; its template gets the position and size in dialog units
//    of its font, the style with WS_POPUP and DS_MODALFRAME, the caption and the font.
Statement* Kestrun::CmdDialogCreate(Statement* st) {
    if (st->argCount != 9) return failStatement(*this, 56);
    Variable* variable = variableNamed(*this, st, 0);
    if (!variable) return nullptr;
    if (variable->type != TypeDialog || !variable->data) return failStatement(*this, 14);
    if (objectSlotValue(variable) != 0) return failStatement(*this, 26);
    std::uint8_t* const slot = variable->data;

    std::int32_t x, y, width, height, style;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !fetchInt(*this, st, 3, width) ||
        !fetchInt(*this, st, 4, height) || !fetchInt(*this, st, 5, style))
        return nullptr;
    win32::WindowObject* parent = nullptr;
    if (!fetchDialogParent(*this, st, parent)) return nullptr;

    ArgValue captionValue;
    if (!getArg(captionValue, st, 7, TypeString)) return nullptr;
    const TextView caption = textOf(*this, captionValue);
    const std::size_t captionLength = caption.length < kCaptionLength ? caption.length : kCaptionLength;

    Variable* label = variableNamed(*this, st, 8);
    if (!label) return nullptr;
    if (label->type != TypeLabel) return failStatement(*this, 14);

    auto* dialog = new (std::nothrow) CKestrunDlg(this, label->name, parent);
    if (!dialog) return failStatement(*this, 2);
    if (!liveObjects.addHead(dialog)) {
        delete dialog;
        return failStatement(*this, 2);
    }
    const std::uint32_t word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dialog));
    std::memcpy(slot, &word, sizeof word);

    const double left = x, top = y, right = static_cast<double>(x) + width, bottom = static_cast<double>(y) + height;
    const std::int32_t unitLeft = dialog->unitsAcross(left), unitTop = dialog->unitsDown(top);
    dialog->templateBuilder.setHeader(static_cast<std::uint32_t>(style) | kDialogBaseStyle, 0, unitLeft, unitTop,
                                      dialog->unitsAcross(right) - unitLeft, dialog->unitsDown(bottom) - unitTop);
    if (!dialog->templateBuilder.setTitle(caption.text, captionLength) ||
        !dialog->templateBuilder.setFont(kDialogFontPoints, kDialogFontFace))
        return failStatement(*this, 2);
    return errorCode ? nullptr : st;
}

// DIALOGSHOWMODAL dialog: runs the dialog until it is ended; INT result the end value (less 2024
// when above 2024), -1 when it could not be shown.
Statement* Kestrun::CmdDialogShowModal(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    CKestrunDlg* dialog = fetchShownDialog(*this, st);
    if (!dialog) return nullptr;
    std::intptr_t result;
    {
        // The handlers that run inside the loop cannot delete the dialog under it.
        win32::WindowObject::UseGuard inUse(dialog);
        result = dialog->showModal(parentHandle(*this, dialog));
    }
    if (errorCode) return nullptr;
    if (result > kControlIdOffset) result -= kControlIdOffset;
    return setIntResult(*this, st, static_cast<std::int32_t>(result));
}

// DIALOGSHOWMODELESS dialog: makes and shows the dialog as a window of its parent and puts it at
// the front of the object list, where the event wait finds its messages. INT result 0.
Statement* Kestrun::CmdDialogShowModeless(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    CKestrunDlg* dialog = fetchShownDialog(*this, st);
    if (!dialog) return nullptr;
    bool shown;
    {
        win32::WindowObject::UseGuard inUse(dialog);
        shown = dialog->showModeless(parentHandle(*this, dialog)) && isLiveObject(dialog);
    }
    if (errorCode) return nullptr;
    if (shown) {
        objectList.remove(dialog);
        if (!objectList.addHead(dialog)) return failStatement(*this, 2);
    }
    return setIntResult(*this, st, 0);
}

// CENTERWINDOW window-or-dialog: centres it over its parent or owner.
Statement* Kestrun::CmdCenterWindow(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    if (object->hwnd()) centreWindow(object->hwnd());
    return st;
}

// DIALOGCLOSE dialog [, value]. A modeless dialog leaves the object list and its window goes;
// a modal one ends its loop with the value, which it needs (else 56). The object stays with its
// variable and can be shown again.
Statement* Kestrun::CmdDialogClose(Statement* st) {
    if (st->argCount != 1 && st->argCount != 2) return failStatement(*this, 56);
    CKestrunDlg* dialog = fetchDialog(*this, st, 0);
    if (!dialog) return nullptr;
    if (dialog->isModeless && !dialog->isModalRunning()) {
        objectList.remove(dialog);
        win32::WindowObject::UseGuard inUse(dialog);
        dialog->destroyWindow();
        return st;
    }
    if (st->argCount != 2) return failStatement(*this, 56);
    std::int32_t value;
    if (!fetchInt(*this, st, 1, value) || !stillHeld(*this, dialog)) return nullptr;
    dialog->endModal(value);
    return st;
}

}  // namespace kestrun
