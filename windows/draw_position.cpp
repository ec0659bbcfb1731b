// The current drawing position of a window: where text and lines start.
#include <windows.h>

#include "draw_support.h"
#include "results.h"

namespace kestrun {

// MOVETO window, x, y: the current position becomes (x, y).
Statement* Kestrun::CmdMoveTo(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t x, y;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !stillHeld(*this, window)) return nullptr;
    DrawScope scope(window, false);
    if (scope.dc())
        ::MoveToEx(scope.dc(), x, y, nullptr);
    else {
        window->currentX = x;
        window->currentY = y;
    }
    return st;
}

// GETDRAWPOSITION window, x, y: the current position into the INT variables.
Statement* Kestrun::CmdGetDrawPosition(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    POINT at{window->currentX, window->currentY};
    {
        DrawScope scope(window, false);
        if (scope.dc()) ::GetCurrentPositionEx(scope.dc(), &at);
    }
    if (!storeIntOutput(*this, st, 1, at.x) || !storeIntOutput(*this, st, 2, at.y)) return nullptr;
    return st;
}

}  // namespace kestrun
