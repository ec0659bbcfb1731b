/*
 * Fetches a DIALOG argument as a window object, then narrows it to the program's dialog class, or
 * fails with 25.
 */
#include "dialog_args.h"

#include "window_args.h"

namespace kestrun {

CKestrunDlg* fetchDialog(Kestrun& k, Statement* st, int i) {
    win32::WindowObject* object = fetchWindowObject(k, st, i, TypeDialog);
    if (!object) return nullptr;
    auto* dialog = dynamic_cast<CKestrunDlg*>(object);
    if (!dialog) k.errorCode = 25;
    return dialog;
}

}  // namespace kestrun
