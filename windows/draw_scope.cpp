// The drawing scopes of a window: the context drawing statements draw into, with the window's
// drawing state selected, and the state taken back from it when the scope ends.
#include "kestrun_wnd.h"

#include <cstring>

namespace kestrun {

// 1. While the window is printed, or its background erased, drawing goes into that context as
//    it is (its owner manages it; nothing is counted).
// 2. An open scope is reused: the nesting grows and the same context comes back.
// 3. Otherwise a new scope: with a surface, the window's memory context that holds it; without,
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
    HDC dc = nullptr;
    if (autoDraw) {
        dc = surfaceContext();
    } else {
        dc = ::GetDC(hwnd());
        drawOwner = hwnd();
    }
    if (!dc) return nullptr;
    ::SaveDC(dc);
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

HDC CKestrunWnd::surfaceContext() {
    if (!surface) return nullptr;
    if (!surfaceDC) surfaceDC = std::make_unique<SurfaceContext>(surface.get());
    return surfaceDC->dc.get();
}

namespace {

// True when object is a pen or font described by exactly description.
template <typename Description>
bool sameAs(HGDIOBJ object, const Description& description) {
    Description current{};
    return object && ::GetObjectA(object, sizeof current, &current) == static_cast<int>(sizeof current) &&
           std::memcmp(&current, &description, sizeof current) == 0;
}

}  // namespace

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
    RECT drawn{};
    const bool show = update && autoDraw && hwnd() && (::GetBoundsRect(dc, &drawn, DCB_RESET) & DCB_SET);
    ::SetBoundsRect(dc, nullptr, DCB_DISABLE);
    ::RestoreDC(dc, -1);
    // The context no longer holds the window's pen and font, nor a statement's temporaries: the
    // replacements may take over (a copy is made only when the scope changed them), the
    // temporaries go.
    scopeTemporaries.clear();
    if (hasPen && !sameAs(pen.get(), logPen)) pen.reset(::CreatePenIndirect(&logPen));
    if (hasFont && !sameAs(font.get(), logFont)) font.reset(::CreateFontIndirectA(&logFont));
    if (!autoDraw) ::ReleaseDC(drawOwner, dc);
    drawOwner = nullptr;
    // Last: the paint may run program code (erase events) that closes this window.
    if (show) showSurfacePart(drawn);
}

// The drawn part goes to the screen before the statement returns. When nothing else waits to be
// painted and the window has no controls to keep clear, the part is copied straight from the
// surface, as the paint would copy it; otherwise it joins the update region and the window is
// painted at once. (A paint of a window with a surface runs no program code but the erase events
// that no drawing causes, so the two are alike to the program.)
void CKestrunWnd::showSurfacePart(const RECT& part) {
    HDC picture = surfaceContext();
    if (picture && children.empty() && !::GetUpdateRect(hwnd(), nullptr, FALSE)) {
        win32::WindowDC screen(hwnd());
        ::BitBlt(screen.get(), part.left, part.top, part.right - part.left, part.bottom - part.top, picture, part.left,
                 part.top, SRCCOPY);
        return;
    }
    ::InvalidateRect(hwnd(), &part, FALSE);
    ::UpdateWindow(hwnd());
}

namespace {

// True when object is the pen, brush or font now selected in dc.
bool isSelectedIn(HDC dc, HGDIOBJ object) {
    const DWORD type = ::GetObjectType(object);
    const UINT kind = type == OBJ_PEN || type == OBJ_EXTPEN ? OBJ_PEN : type == OBJ_BRUSH ? OBJ_BRUSH : OBJ_FONT;
    return ::GetCurrentObject(dc, kind) == object;
}

}  // namespace

void CKestrunWnd::dropUnselectedTemporaries(HDC dc) {
    for (auto it = scopeTemporaries.begin(); it != scopeTemporaries.end();) {
        if (isSelectedIn(dc, it->get()))
            ++it;
        else
            it = scopeTemporaries.erase(it);
    }
}

void CKestrunWnd::releaseTemporary(HGDIOBJ object) {
    if (!object || object == pen.get() || object == font.get()) return;
    HDC open = printDC ? printDC : eraseDC ? eraseDC : drawNesting > 0 ? drawDC : nullptr;
    if (open && isSelectedIn(open, object)) {
        dropUnselectedTemporaries(open);
        scopeTemporaries.emplace_back(object);
        return;
    }
    ::DeleteObject(object);
}

}  // namespace kestrun
