// What the drawing statements share: the drawing scope of one statement, the temporary pens they
// draw with, and colour arguments.
#pragma once
#include <windows.h>

#include <cstdint>

#include "kestrun.h"
#include "kestrun_wnd.h"
#include "window_args.h"

namespace kestrun {

// One statement's drawing scope on a window: opened at construction (CKestrunWnd::beginDraw),
// ended when it goes (CKestrunWnd::endDraw with update). The window is kept alive meanwhile, also
// when the paint that the end causes runs a handler that closes it.
class DrawScope {
public:
    DrawScope(CKestrunWnd* window, bool update)
        : window_(window), inUse_(window), dc_(window->beginDraw()), update_(update) {}
    ~DrawScope() {
        if (dc_) window_->endDraw(dc_, update_);
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    // The context to draw into; null when the window has no platform window.
    HDC dc() const { return dc_; }

private:
    CKestrunWnd* window_;
    win32::WindowObject::UseGuard inUse_;
    HDC dc_;
    bool update_;
};

// A pen of the window's style and width (those of SETPENSTYLE) in colour.
inline HPEN makeStatementPen(const CKestrunWnd* window, COLORREF colour) {
    return ::CreatePen(window->penStyle, window->penWidth, colour);
}

// Argument i as a colour (an integer 0x00BBGGRR); false with errorCode set.
inline bool fetchColour(Kestrun& k, Statement* st, int i, COLORREF& colour) {
    std::int32_t value;
    if (!fetchInt(k, st, i, value)) return false;
    colour = static_cast<COLORREF>(value);
    return true;
}

}  // namespace kestrun
