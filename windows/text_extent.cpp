// Measuring a text in a window's current drawing font.
#include <windows.h>

#include <cstring>

#include "draw_support.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// Writes value into argument i when it is an INT variable; any other argument (a literal, an
// expression, a variable of another type) is passed over without error.
void storeIfIntVariable(Kestrun& k, Statement* st, int i, std::int32_t value) {
    ArgValue out;
    if (!k.getArg(out, st, i, TypeInt)) {
        k.errorCode = 0;
        return;
    }
    if (out.variable && out.address) std::memcpy(out.address, &value, sizeof value);
}

}  // namespace

// TEXTEXTENT window, text, width, height.
// 1. Four arguments (else 56); a window of the program (25); the text.
// 2. The text is measured in the window's drawing scope, so in the window's current font; an
//    empty text is 0 wide and as high as the font (the platform's measuring gives it no height).
// 3. The width and height go into arguments 2 and 3 when they are INT variables.
Statement* Kestrun::CmdTextExtent(Statement* st) {
    if (st->argCount != 4) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    ArgValue textValue;
    if (!getArg(textValue, st, 1, TypeString) || !stillHeld(*this, window)) return nullptr;
    const TextView text = textOf(*this, textValue);
    SIZE extent{};
    bool measured = false;
    {
        DrawScope scope(window, true);
        if (HDC dc = scope.dc()) {
            if (text.length > 0) {
                measured = ::GetTextExtentPoint32A(dc, text.text, static_cast<int>(text.length), &extent) != 0;
            } else {
                TEXTMETRICA metrics{};
                measured = ::GetTextMetricsA(dc, &metrics) != 0;
                extent.cx = 0;
                extent.cy = metrics.tmHeight;
            }
        }
    }
    if (!measured) return st;
    storeIfIntVariable(*this, st, 2, extent.cx);
    storeIfIntVariable(*this, st, 3, extent.cy);
    return st;
}

}  // namespace kestrun
