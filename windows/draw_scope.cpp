// The drawing scopes of a window: the context drawing statements draw into, with the window's
// drawing state selected, and the state taken back from it when the scope ends.
#include "kestrun_wnd.h"

namespace kestrun {

// 1. While the window is printed, or its background erased, drawing goes into that context as
//    it is (its owner manages it; nothing is counted).
// 2. An open scope is reused: the nesting grows and the same context comes back.
// 3. Otherwise a new scope: with a surface, a memory context with the surface selected; without,
//    the window's screen context. Its state is saved, then the window's position, pen, font,
//    text colour (the pen's colour), text alignment (text advances the current position),
//    background mode and colour and raster operation are set, and bounds accumulation starts.
// Null when the window has no platform window (closed, or never created).
HDC CKestrunWnd::beginDraw() {
    if (printDC) return printDC;
    if (eraseDC) return eraseDC;
    if (drawDC && drawNesting) {
        ++drawNesting;
        return drawDC;
    }
    if (!hwnd()) return nullptr;
    HDC screen = ::GetDC(hwnd());
    if (!screen) return nullptr;
    HDC dc = screen;
    if (autoDraw) {
        dc = ::CreateCompatibleDC(screen);
        ::ReleaseDC(hwnd(), screen);
        if (!dc) return nullptr;
    }
    ::SaveDC(dc);
    if (autoDraw) ::SelectObject(dc, surface.get());
    ::MoveToEx(dc, currentX, currentY, nullptr);
    if (pen) ::SelectObject(dc, pen.get());
    if (font) ::SelectObject(dc, font.get());
    LOGPEN logPen{};
    if (pen && ::GetObjectA(pen.get(), sizeof logPen, &logPen) == sizeof logPen) ::SetTextColor(dc, logPen.lopnColor);
    ::SetTextAlign(dc, TA_UPDATECP);
    ::SetBkMode(dc, bkMode);
    ::SetBkColor(dc, textBkColor);
    ::SetROP2(dc, drawMode);
    ++drawNesting;
    drawDC = dc;
    ::SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ACCUMULATE | DCB_ENABLE);
    return dc;
}

void CKestrunWnd::captureState(HDC dc) {
    POINT position{};
    if (::GetCurrentPositionEx(dc, &position)) {
        currentX = position.x;
        currentY = position.y;
    }
    bkMode = ::GetBkMode(dc);
    textBkColor = ::GetBkColor(dc);
    drawMode = ::GetROP2(dc);
}

// 1. Print and erase contexts are left to their owners.
// 2. An inner scope only counts down; with update, the part drawn so far is shown at once.
// 3. The outermost scope takes the context's state back as the window's (position, modes,
//    colours, and copies of the pen and font now selected), shows what was drawn (the bounds the
//    context accumulated) when update asks for it, restores the context and lets it go.
void CKestrunWnd::endDraw(HDC dc, bool update) {
    if (printDC || eraseDC) return;
    if (drawNesting) --drawNesting;
    if (drawNesting) {
        if (update && autoDraw && hwnd()) {
            ::InvalidateRect(hwnd(), nullptr, FALSE);
            ::UpdateWindow(hwnd());
        }
        return;
    }
    drawDC = nullptr;
    if (!dc) return;

    captureState(dc);
    LOGPEN logPen{};
    const bool hasPen = ::GetObjectA(::GetCurrentObject(dc, OBJ_PEN), sizeof logPen, &logPen) == sizeof logPen;
    LOGFONTA logFont{};
    const bool hasFont = ::GetObjectA(::GetCurrentObject(dc, OBJ_FONT), sizeof logFont, &logFont) > 0;
    const bool show = update && autoDraw && hwnd();
    if (show) {
        RECT drawn{};
        if (::GetBoundsRect(dc, &drawn, DCB_RESET) & DCB_SET) ::InvalidateRect(hwnd(), &drawn, FALSE);
    }
    ::RestoreDC(dc, -1);
    // The context no longer holds the window's pen and font: their replacements may take over.
    if (hasPen) pen.reset(::CreatePenIndirect(&logPen));
    if (hasFont) font.reset(::CreateFontIndirectA(&logFont));
    if (autoDraw)
        ::DeleteDC(dc);
    else
        ::ReleaseDC(hwnd(), dc);
    // Last: the paint may run program code (erase events) that closes this window.
    if (show) ::UpdateWindow(hwnd());
}

}  // namespace kestrun
