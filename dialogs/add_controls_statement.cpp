// Adding controls to a dialog from the program's control descriptions.
#include <windows.h>

#include "control_description.h"
#include "kestrun_dlg.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// Adds one parsed control to dialog: its rectangle in dialog units; 68 when the template already
// has an item of that id, 7 when the template takes no more.
bool addToDialog(Kestrun& k, CKestrunDlg& dialog, const ControlDescription& item) {
    const RECT pixels = item.rect();
    RECT units;
    units.left = dialog.unitsAcross(pixels.left);
    units.right = dialog.unitsAcross(pixels.right);
    units.top = dialog.unitsDown(pixels.top);
    units.bottom = dialog.unitsDown(pixels.bottom);
    const std::int32_t id = item.id + kControlIdOffset;
    if (dialog.templateBuilder.findItem(id, false)) {
        k.errorCode = 68;
        return false;
    }
    if (!dialog.addControl(item.type, item.text.c_str(), item.style, units, id)) {
        k.errorCode = 7;
        return false;
    }
    return true;
}

// Makes one parsed control in window; 68 when the window already has a child of that id. A
// control the platform could not make is not reported.
bool addToWindow(Kestrun& k, CKestrunWnd& window, const ControlDescription& item) {
    const std::int32_t id = item.id + kControlIdOffset;
    if (window.hwnd() && ::GetDlgItem(window.hwnd(), id)) {
        k.errorCode = 68;
        return false;
    }
    win32::WindowObject::UseGuard inUse(&window);
    window.createControl(item.type, item.text.c_str(), item.style, item.rect(), id);
    return true;
}

}  // namespace

// ADDCONTROLS window-or-dialog [, description...].
// 1. The window or dialog (a fetch failure is 1; none held, 25). With no description, nothing.
// 2. Each description in order: fetched as text (1), parsed (1, or an expression's error),
//    program id 0 refused (41), then added. Controls added before an error stay.
// A dialog takes the control into its template, made at each showing; a window makes it at once.
// A description's expressions may run program code that closes the window or dialog (25).
Statement* Kestrun::CmdAddControls(Statement* st) {
    if (st->argCount < 1) return failStatement(*this, 1);
    ArgValue target;
    if (!getArg(target, st, 0, WantWindowOrDialog)) return failStatement(*this, 1);
    void* object = reinterpret_cast<void*>(target.object);
    if (!object || !isLiveObject(object)) return failStatement(*this, 25);
    auto* dialog = dynamic_cast<CKestrunDlg*>(static_cast<win32::WindowObject*>(object));
    auto* window = dynamic_cast<CKestrunWnd*>(static_cast<win32::WindowObject*>(object));
    for (int i = 1; i < st->argCount; ++i) {
        ArgValue specValue;
        if (!getArg(specValue, st, i, TypeString)) return failStatement(*this, 1);
        const TextView text = textOf(*this, specValue);
        ControlDescription item;
        if (!parseControlDescription(*this, text.text, text.length, item)) return nullptr;
        if (item.id == 0) return failStatement(*this, 41);
        if (!stillHeld(*this, static_cast<win32::WindowObject*>(object))) return nullptr;
        if (dialog) {
            if (!addToDialog(*this, *dialog, item)) return nullptr;
        } else if (window) {
            if (!addToWindow(*this, *window, item)) return nullptr;
        }
    }
    return st;
}

}  // namespace kestrun
