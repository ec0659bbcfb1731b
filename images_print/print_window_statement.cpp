// PRINTWINDOW: a window on paper, on the printer the user chooses.
#include "kestrun_wnd.h"
#include "print_dialog.h"
#include "printer_handles.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// True when the device mode the dialog chose asks for landscape pages; without one, portrait.
bool landscapeChosen(const PRINTDLGA& dialog) {
    if (!dialog.hDevMode) return false;
    const auto* mode = static_cast<const DEVMODEA*>(::GlobalLock(dialog.hDevMode));
    if (!mode) return false;
    const bool landscape = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
    ::GlobalUnlock(dialog.hDevMode);
    return landscape;
}

}  // namespace

// PRINTWINDOW window: shows the print dialog over the window; on OK prints the window on the
// chosen printer (CKestrunWnd::printDocument). Cancelled, nothing is printed and nothing
// reported. The dialog's printer context and settings are released on every path.
Statement* Kestrun::CmdPrintWindow(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    win32::WindowObject::UseGuard inUse(window);
    win32::PrintDialogData data;
    PRINTDLGA& dialog = data.get();
    dialog.Flags = kPrintWindowDialogOptions;
    dialog.hwndOwner = window->hwnd();
    dialog.nCopies = 1;
    const bool chosen = ::PrintDlgA(&dialog) != 0;
    resetFloatingPointUnit();
    const win32::OwnedDC printer(data.takeContext());
    if (!chosen || !printer) return st;
    // The dialog ran the program's handlers, which may have closed the window.
    if (!stillHeld(*this, window) || !window->hwnd()) return failStatement(*this, 25);
    window->printDocument(printer.get(), landscapeChosen(dialog));
    return st;
}

}  // namespace kestrun
