// The colour chooser: the platform's common colour dialog, shown modally over a window or dialog.
#include <windows.h>

#include <commdlg.h>

#include "draw_support.h"
#include "results.h"
#include "ui_services.h"
#include "window_args.h"

namespace kestrun {

// CHOOSECOLOUR owner [, initial colour].
// 1. One or two arguments (else 56); the owner is a window or dialog of the program (25); the
//    initial colour defaults to black.
// 2. The chooser starts on the initial colour, allows any colour and offers the run's custom
//    colours, which keep what the user defines in it for the next chooser.
// 3. INT: the chosen colour, or -1 when the user cancels. The owner's events reach the program
//    while the chooser is up; a handler that fails stops the run when the chooser ends.
Statement* Kestrun::CmdChooseColour(Statement* st) {
    if (!checkArgCount(*this, st, 1, 2, 56)) return nullptr;
    win32::WindowObject* owner = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!owner) return nullptr;
    COLORREF initial = 0;
    if (st->argCount == 2 && !fetchColour(*this, st, 1, initial)) return nullptr;
    if (!stillHeld(*this, owner)) return nullptr;

    CHOOSECOLORA chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner->hwnd();
    chooser.rgbResult = initial;
    chooser.lpCustColors = reinterpret_cast<COLORREF*>(chooserColours.custom);
    chooser.Flags = CC_RGBINIT | CC_ANYCOLOR;
    BOOL chosen;
    {
        win32::WindowObject::UseGuard inUse(owner);
        win32::UiServices::ensureStarted();
        chosen = ::ChooseColorA(&chooser);
    }
    if (errorCode) return nullptr;
    return setIntResult(*this, st, chosen ? static_cast<std::int32_t>(chooser.rgbResult) : -1);
}

}  // namespace kestrun
