// The drawing state of a window: background mode, pen colour, text background colour, raster
// operation, pen style and width, font.
#include <windows.h>

#include <cstring>

#include "color_control.h"
#include "draw_support.h"
#include "results.h"

namespace kestrun {

namespace {

constexpr std::uint16_t kSetBkModeCode = 26;
constexpr std::uint16_t kSetPenColorCode = 30;
constexpr std::uint16_t kSetTextBkColorCode = 31;
constexpr std::size_t kFaceNameLength = 31;

// The four state statements share one shape: window, value; the Statement's code says which.
// Each works through a drawing scope ended without refresh, so the scope's end makes the value the
// window's. The pen colour makes a pen of the window's style and width and sets the text colour to
// match; the pen stays selected to the scope's end, which copies it into the window's pen.
Statement* setDrawingState(Kestrun& k, Statement* st) {
    if (st->argCount != 2) return failStatement(k, 56);
    CKestrunWnd* window = fetchProgramWindow(k, st, 0);
    if (!window) return nullptr;
    std::int32_t value;
    if (!fetchInt(k, st, 1, value) || !stillHeld(k, window)) return nullptr;
    HGDIOBJ temporary = nullptr;
    {
        DrawScope scope(window, false);
        HDC dc = scope.dc();
        if (!dc) return st;
        switch (st->code) {
            case kSetBkModeCode: ::SetBkMode(dc, value); break;
            case kSetPenColorCode: {
                const COLORREF colour = static_cast<COLORREF>(value);
                temporary = makeStatementPen(window, colour);
                if (temporary) ::SelectObject(dc, temporary);
                ::SetTextColor(dc, colour);
                break;
            }
            case kSetTextBkColorCode: ::SetBkColor(dc, static_cast<COLORREF>(value)); break;
            default: ::SetROP2(dc, value); break;
        }
    }
    window->releaseTemporary(temporary);
    return st;
}

}  // namespace

// SETBKMODE window, mode: 1 transparent, 2 opaque text and hatch backgrounds.
Statement* Kestrun::CmdSetBkMode(Statement* st) { return setDrawingState(*this, st); }
// SETPENCOLOR window, colour: the window's pen (and text colour) from now on.
Statement* Kestrun::CmdSetPenColor(Statement* st) { return setDrawingState(*this, st); }
// SETTEXTBKCOLOR window, colour: the background colour of text, hatches and styled lines.
Statement* Kestrun::CmdSetTextBkColor(Statement* st) { return setDrawingState(*this, st); }
// SETDRAWMODE window, operation: the raster operation of lines and outlines (1 to 16).
Statement* Kestrun::CmdSetDrawMode(Statement* st) { return setDrawingState(*this, st); }

// SETPENSTYLE window-or-dialog, style, width: the style and width of the pens statements make from
// now on (the current pen stays). Dialogs have no drawing state: nothing is stored for them.
Statement* Kestrun::CmdSetPenStyle(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t style, width;
    if (!fetchInt(*this, st, 1, style) || !fetchInt(*this, st, 2, width) || !stillHeld(*this, object)) return nullptr;
    if (auto* window = dynamic_cast<CKestrunWnd*>(object)) {
        window->penStyle = style;
        window->penWidth = width;
    }
    return st;
}

// SETFONT window-or-dialog, face, points, weight [, flags [, control id]].
// The font: the face (at most 31 characters), a character height of points at the target window's
// resolution, the weight's low 16 bits, and from the flags italic (0x1), underline (0x10),
// strike-out (0x20) and the character set (bits 16 to 23). With a control id it becomes that
// control's font (30 when there is none); otherwise a window's font, through a drawing scope
// ended with refresh. A dialog without control id keeps its font.
Statement* Kestrun::CmdSetFont(Statement* st) {
    if (st->argCount < 4 || st->argCount > 6) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    ArgValue face;
    if (!getArg(face, st, 1, TypeString)) return nullptr;
    LOGFONTA logFont{};
    const TextView faceText = textOf(*this, face);
    std::memcpy(logFont.lfFaceName, faceText.text, faceText.length < kFaceNameLength ? faceText.length : kFaceNameLength);
    std::int32_t points, weight, flags = 0;
    if (!fetchInt(*this, st, 2, points) || !stillHeld(*this, object)) return nullptr;
    {
        win32::WindowDC screen(object->hwnd());
        logFont.lfHeight = -::MulDiv(points, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    }
    if (!fetchInt(*this, st, 3, weight)) return nullptr;
    logFont.lfWeight = weight & 0xFFFF;
    logFont.lfQuality = 1;
    if (st->argCount >= 5) {
        if (!fetchInt(*this, st, 4, flags)) return nullptr;
        logFont.lfItalic = (flags & 0x1) ? 1 : 0;
        logFont.lfUnderline = (flags & 0x10) ? 1 : 0;
        logFont.lfStrikeOut = (flags & 0x20) ? 1 : 0;
        logFont.lfCharSet = static_cast<BYTE>((flags >> 16) & 0xFF);
    }
    if (!stillHeld(*this, object)) return nullptr;
    if (st->argCount == 6) {
        HWND control = targetWindow(*this, st, object, 5);
        if (!control) return nullptr;
        // A coloured control owns the font it is given (the one it had goes); a program window
        // takes it into its drawing state; any other child is left alone.
        if (auto* coloured = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(control))) {
            if (HFONT made = ::CreateFontIndirectA(&logFont)) {
                win32::WindowObject::UseGuard inUse(object);
                coloured->setFont(made);
            }
        } else if (auto* childWindow = dynamic_cast<CKestrunWnd*>(win32::WindowObject::fromHandle(control))) {
            DrawScope scope(childWindow, true);
            if (HDC dc = scope.dc()) {
                HFONT temporary = ::CreateFontIndirectA(&logFont);
                if (temporary) ::SelectObject(dc, temporary);
                childWindow->releaseTemporary(temporary);
            }
        }
        return st;
    }
    auto* window = dynamic_cast<CKestrunWnd*>(object);
    if (!window) return st;
    HFONT temporary = ::CreateFontIndirectA(&logFont);
    {
        DrawScope scope(window, true);
        if (scope.dc() && temporary) ::SelectObject(scope.dc(), temporary);
    }
    window->releaseTemporary(temporary);
    return st;
}

}  // namespace kestrun
