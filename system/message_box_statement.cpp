// The message box statement.
#include <windows.h>

#include "owner_window.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {
// An exclamation icon and an OK button.
constexpr std::int32_t kDefaultBoxStyle = MB_ICONEXCLAMATION | MB_OK;
}  // namespace

// MESSAGEBOX(owner, text, caption [, style]): shows a modal message box over the owner (a window
// or dialog of the program, or 0 for none) with the style flags as the system takes them (default
// 48); INT result the id of the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...). Events
// of the program's windows keep arriving while the box is up; an error in a handler run meanwhile
// stops the statement.
Statement* Kestrun::CmdMessageBox(Statement* st) {
    if (!checkArgCount(*this, st, 3, 4, 56)) return nullptr;
    win32::WindowObject* owner = nullptr;
    ArgValue text, caption;
    std::int32_t style = kDefaultBoxStyle;
    if (!fetchOwnerObject(*this, st, 0, owner) || !getArg(text, st, 1, TypeString) ||
        !getArg(caption, st, 2, TypeString) || (st->argCount > 3 && !fetchInt(*this, st, 3, style)))
        return nullptr;
    const TerminatedText textCopy(textOf(*this, text));
    const TerminatedText captionCopy(textOf(*this, caption));
    if (!textCopy.get() || !captionCopy.get()) return failStatement(*this, 2);
    int pressed;
    {
        OwnerInUse shownOver(*this, owner);
        pressed = ::MessageBoxA(shownOver.handle(), textCopy.get(), captionCopy.get(), static_cast<UINT>(style));
    }
    if (errorCode) return nullptr;
    return setIntResult(*this, st, pressed);
}

}  // namespace kestrun
