// Lines, rectangles, circles and ellipses.
#include <windows.h>

#include "draw_support.h"
#include "results.h"

namespace kestrun {

namespace {

enum class Shape { Rectangle, Ellipse };

// Draws the box as shape with what dc has selected.
void drawBox(HDC dc, Shape shape, const RECT& box) {
    if (shape == Shape::Rectangle)
        ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    else
        ::Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

// Draws one shape by the colours given after its geometry:
//  none: a hollow outline in the current colour (the text colour, which is the pen's);
//  one: a hollow outline in that colour;
//  two (outline, fill): filled with the fill colour and outlined with the window's pen, then
//  outlined again in the outline colour.
// Temporary pens and brushes are made with the window's pen style and width and deleted after.
void drawShape(CKestrunWnd* window, HDC dc, Shape shape, const RECT& box, int colourCount, const COLORREF* colours) {
    HGDIOBJ hollow = ::GetStockObject(NULL_BRUSH);
    if (colourCount == 2) {
        win32::OwnedBrush fill(::CreateSolidBrush(colours[1]));
        {
            win32::Selection brush(dc, fill.get());
            drawBox(dc, shape, box);
        }
    }
    const COLORREF outlineColour = colourCount == 0 ? ::GetTextColor(dc) : colours[0];
    win32::OwnedPen outline(makeStatementPen(window, outlineColour));
    win32::Selection pen(dc, outline.get());
    win32::Selection brush(dc, hollow);
    drawBox(dc, shape, box);
}

// The numbers of arguments first to last (stored up to max; the rest are fetched and dropped).
// False with errorCode set at the first that does not fetch.
bool fetchNumbers(Kestrun& k, Statement* st, int first, std::int32_t* out, int max) {
    for (int i = first; i < st->argCount; ++i) {
        std::int32_t value;
        if (!fetchInt(k, st, i, value)) return false;
        if (i - first < max) out[i - first] = value;
    }
    return true;
}

// RECTANGLE and ELLIPSE: window, x, y, width, height [, outline [, fill]].
Statement* boxShape(Kestrun& k, Statement* st, Shape shape) {
    if (st->argCount < 5) return failStatement(k, 56);
    CKestrunWnd* window = fetchProgramWindow(k, st, 0);
    if (!window) return nullptr;
    std::int32_t n[6] = {};
    if (!fetchNumbers(k, st, 1, n, 6) || !stillHeld(k, window)) return nullptr;
    const int colours = st->argCount - 5;
    {
        DrawScope scope(window, true);
        if (scope.dc() && colours <= 2) {
            const COLORREF c[2] = {static_cast<COLORREF>(n[4]), static_cast<COLORREF>(n[5])};
            drawShape(window, scope.dc(), shape, RECT{n[0], n[1], n[0] + n[2], n[1] + n[3]}, colours, c);
        }
    }
    // An ellipse refuses what it cannot use, after its scope has ended; a rectangle ignores it.
    if (shape == Shape::Ellipse && colours > 2) return failStatement(k, 1);
    return st;
}

}  // namespace

// LINE window, x, y [, colour] | x0, y0, x1, y1 [, colour]: with two or three numbers a line from
// the current position, with four or five from (x0, y0). The end point becomes the current
// position; the platform leaves the end pixel out.
Statement* Kestrun::CmdLine(Statement* st) {
    if (st->argCount < 3 || st->argCount > 6) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t n[5] = {};
    if (!fetchNumbers(*this, st, 1, n, 5) || !stillHeld(*this, window)) return nullptr;
    const int count = st->argCount - 1;
    DrawScope scope(window, true);
    HDC dc = scope.dc();
    if (!dc) return st;
    const bool fromPoint = count >= 4;
    const bool withColour = count == 3 || count == 5;
    const COLORREF colour = withColour ? static_cast<COLORREF>(n[count - 1]) : ::GetTextColor(dc);
    win32::OwnedPen temporary(makeStatementPen(window, colour));
    win32::Selection pen(dc, temporary.get());
    if (fromPoint) ::MoveToEx(dc, n[0], n[1], nullptr);
    const int to = fromPoint ? 2 : 0;
    ::LineTo(dc, n[to], n[to + 1]);
    return st;
}

// RECTANGLE window, x, y, width, height [, outline [, fill]]: the box (x, y)-(x + width, y + height);
// with more arguments nothing is drawn.
Statement* Kestrun::CmdRectangle(Statement* st) { return boxShape(*this, st, Shape::Rectangle); }

// ELLIPSE window, x, y, width, height [, outline [, fill]]: the ellipse in that box; more than
// seven arguments: 1.
Statement* Kestrun::CmdEllipse(Statement* st) { return boxShape(*this, st, Shape::Ellipse); }

// CIRCLE window, x, y, radius [, outline [, fill]]: the circle in the box around (x, y); without a
// radius nothing is drawn.
Statement* Kestrun::CmdCircle(Statement* st) {
    if (st->argCount < 3 || st->argCount > 6) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    std::int32_t n[5] = {};
    if (!fetchNumbers(*this, st, 1, n, 5) || !stillHeld(*this, window)) return nullptr;
    DrawScope scope(window, true);
    if (!scope.dc() || st->argCount == 3) return st;
    const int colours = st->argCount - 4;
    const COLORREF c[2] = {static_cast<COLORREF>(n[3]), static_cast<COLORREF>(n[4])};
    drawShape(window, scope.dc(), Shape::Ellipse, RECT{n[0] - n[2], n[1] - n[2], n[0] + n[2], n[1] + n[2]}, colours, c);
    return st;
}

}  // namespace kestrun
