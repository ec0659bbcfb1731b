// The window's raw drawing context for library calls, and the caret position.
#include <windows.h>

#include "draw_support.h"
#include "results.h"

namespace kestrun {

// GETDRAWCONTEXT(window): opens a drawing scope with the window's state selected and gives its
// context handle as INT (0 when there is none); the scope stays open, and drawing statements nest
// in it, until RELEASEDRAWCONTEXT gets the handle back.
Statement* Kestrun::CmdGetDrawContext(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    HDC dc = window->beginDraw();
    return setIntResult(*this, st, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(dc)));
}

// RELEASEDRAWCONTEXT window, handle: ends the scope that GETDRAWCONTEXT opened, with refresh, so
// what library code changed in the context becomes the window's and shows. A handle that is not
// the window's open drawing context ends nothing.
Statement* Kestrun::CmdReleaseDrawContext(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    ArgValue handle;
    if (!getArg(handle, st, 1, TypeInt) || !stillHeld(*this, window)) return nullptr;
    HDC dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(handle.intValue)));
    if (!dc || dc != window->drawDC || window->drawNesting == 0) return st;
    win32::WindowObject::UseGuard inUse(window);
    window->endDraw(dc, true);
    return st;
}

// GETCARETPOS window, x, y: the thread's caret position (client coordinates of the window that
// owns the caret) into the INT variables.
Statement* Kestrun::CmdGetCaretPos(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    if (!fetchProgramWindow(*this, st, 0)) return nullptr;
    POINT caret{};
    ::GetCaretPos(&caret);
    if (!storeIntOutput(*this, st, 1, caret.x) || !storeIntOutput(*this, st, 2, caret.y)) return nullptr;
    return st;
}

}  // namespace kestrun
