// Pixels, flood fill and clearing a window.
#include <windows.h>

#include "draw_support.h"
#include "results.h"

namespace kestrun {

// SETPIXEL window, x, y [, colour]: sets the pixel to the colour, or to the current colour.
Statement* Kestrun::CmdSetPixel(Statement* st) {
    if (st->argCount != 3 && st->argCount != 4) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t x, y;
    COLORREF colour = 0;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y)) return nullptr;
    if (st->argCount == 4 && !fetchColour(*this, st, 3, colour)) return nullptr;
    if (!stillHeld(*this, window)) return nullptr;
    DrawScope scope(window, true);
    if (HDC dc = scope.dc()) ::SetPixelV(dc, x, y, st->argCount == 4 ? colour : ::GetTextColor(dc));
    return st;
}

// GETPIXEL(window, x, y): the pixel's colour as INT (CLR_INVALID outside the surface or the
// clipping region).
Statement* Kestrun::CmdGetPixel(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t x, y;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !stillHeld(*this, window)) return nullptr;
    COLORREF colour = CLR_INVALID;
    {
        DrawScope scope(window, true);
        if (scope.dc()) colour = ::GetPixel(scope.dc(), x, y);
    }
    return setIntResult(*this, st, static_cast<std::int32_t>(colour));
}

// FLOODFILL window, x, y, colour: fills the area around (x, y) that has the colour of that pixel.
Statement* Kestrun::CmdFloodFill(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t x, y;
    COLORREF colour;
    if (!fetchInt(*this, st, 1, x) || !fetchInt(*this, st, 2, y) || !fetchColour(*this, st, 3, colour) ||
        !stillHeld(*this, window))
        return nullptr;
    DrawScope scope(window, true);
    HDC dc = scope.dc();
    if (!dc) return st;
    win32::OwnedBrush fill(::CreateSolidBrush(colour));
    const COLORREF area = ::GetPixel(dc, x, y);
    win32::Selection brush(dc, fill.get());
    ::ExtFloodFill(dc, x, y, area, FLOODFILLSURFACE);
    return st;
}

// CLEARWINDOW window, colour: the background colour from now on. A window with a surface has the
// whole surface filled with it (the text background colour becomes it too); one without is erased.
Statement* Kestrun::CmdClearWindow(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    COLORREF colour;
    if (!fetchColour(*this, st, 1, colour) || !stillHeld(*this, window)) return nullptr;
    window->backgroundColor = colour;
    if (!window->autoDraw) {
        if (window->hwnd()) ::InvalidateRect(window->hwnd(), nullptr, TRUE);
        return st;
    }
    DrawScope scope(window, true);
    if (HDC dc = scope.dc()) {
        const RECT all{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::SetBkColor(dc, colour);
        ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    }
    return st;
}

}  // namespace kestrun
