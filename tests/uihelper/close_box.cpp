#include "close_box.h"

#include "time_scale.h"

namespace uihelper {

namespace {

// How far from the window's right edge, as a share of its width, the close box is looked for.
constexpr LONG kSearchWidthDivisor = 3;
constexpr LONG kSearchStep = 2;

// The window's hit-test answer for a screen point; HTNOWHERE when it does not answer.
LRESULT hitTest(HWND hwnd, POINT p) {
    DWORD_PTR answer = HTNOWHERE;
    if (!SendMessageTimeoutW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             answerTimeoutMs(), &answer))
        return HTNOWHERE;
    return static_cast<LRESULT>(answer);
}

// Walks from `from` in steps of (dx, dy) while the points stay on the close box; returns the
// last point on it.
POINT edgeOfCloseBox(HWND hwnd, POINT from, LONG dx, LONG dy, const RECT& bounds) {
    POINT last = from;
    for (POINT p{from.x + dx, from.y + dy}; p.x >= bounds.left && p.x < bounds.right && p.y >= bounds.top &&
                                            p.y < bounds.bottom;
         p.x += dx, p.y += dy) {
        if (hitTest(hwnd, p) != HTCLOSE) break;
        last = p;
    }
    return last;
}

}  // namespace

bool findCloseBox(HWND hwnd, POINT& centre, std::string& error) {
    RECT window{};
    POINT clientOrigin{0, 0};
    if (!GetWindowRect(hwnd, &window) || !ClientToScreen(hwnd, &clientOrigin)) {
        error = "cannot read the window's rectangle";
        return false;
    }
    // The caption lies between the window's top edge and its client area; the close box at its
    // right end. First the place the system metrics give, then a search of the caption's right part.
    const LONG frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    const POINT guess{window.right - frame - GetSystemMetrics(SM_CXSIZE) / 2,
                      window.top + (clientOrigin.y - window.top) / 2};
    POINT found{};
    bool hit = hitTest(hwnd, guess) == HTCLOSE;
    if (hit) found = guess;
    const LONG searchLeft = window.right - (window.right - window.left) / kSearchWidthDivisor;
    for (LONG y = window.top; !hit && y < clientOrigin.y; y += kSearchStep) {
        for (LONG x = window.right - 1; !hit && x >= searchLeft; x -= kSearchStep) {
            if (hitTest(hwnd, POINT{x, y}) == HTCLOSE) {
                hit = true;
                found = POINT{x, y};
            }
        }
    }
    if (!hit) {
        error = "the window has no close box on its caption";
        return false;
    }
    const RECT bounds{window.left, window.top, window.right, clientOrigin.y};
    const LONG left = edgeOfCloseBox(hwnd, found, -1, 0, bounds).x;
    const LONG right = edgeOfCloseBox(hwnd, found, 1, 0, bounds).x;
    const LONG top = edgeOfCloseBox(hwnd, found, 0, -1, bounds).y;
    const LONG bottom = edgeOfCloseBox(hwnd, found, 0, 1, bounds).y;
    centre = POINT{(left + right) / 2, (top + bottom) / 2};
    return true;
}

}  // namespace uihelper
