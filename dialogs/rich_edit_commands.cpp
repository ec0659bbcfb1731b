// The general control command's sub-commands for rich-edit boxes: the table of those that are
// one message, and the text and selection sub-commands; the rest live in the files named in
// rich_edit_parts.h.
#include <windows.h>
#include <richedit.h>

#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "control_command.h"
#include "results.h"
#include "rich_edit_parts.h"
#include "text_control_support.h"

namespace kestrun {

namespace {

constexpr ParamSource kZero{ParamFrom::Constant, 0};

constexpr MessageSubCommand kRichEditMessages[] = {
    {0, EM_CANUNDO, kZero, kZero, true},
    {1, WM_CLEAR, kZero, kZero, false},
    {2, WM_COPY, kZero, kZero, false},
    {3, WM_CUT, kZero, kZero, false},
    {4, EM_EMPTYUNDOBUFFER, kZero, kZero, false},
    {6, EM_GETEVENTMASK, kZero, kZero, true},
    {7, EM_SETEVENTMASK, kZero, {ParamFrom::Number, 3}, false},
    {8, EM_GETFIRSTVISIBLELINE, kZero, kZero, true},
    {9, EM_EXLIMITTEXT, kZero, {ParamFrom::Number, 3}, false},
    {10, EM_GETLIMITTEXT, kZero, kZero, true},
    {12, EM_GETLINECOUNT, kZero, kZero, true},
    {13, EM_GETMODIFY, kZero, kZero, true},
    {14, EM_SETMODIFY, {ParamFrom::Number, 3}, kZero, false},
    {18, WM_GETTEXTLENGTH, kZero, kZero, true},
    {19, EM_HIDESELECTION, {ParamFrom::Integer, 3}, kZero, false},
    {20, EM_EXLINEFROMCHAR, kZero, {ParamFrom::Integer, 3}, true},
    {21, EM_LINELENGTH, {ParamFrom::Integer, 3}, kZero, true},
    {22, EM_LINESCROLL, {ParamFrom::Number, 4}, {ParamFrom::Number, 3}, false},
    {23, WM_PASTE, kZero, kZero, false},
    {32, EM_UNDO, kZero, kZero, false},
};

// Sub-command 5: the position of text a3 at or after character a4, matching case when a5 is 0;
// -1 when it is not there.
Statement* findText(Kestrun& k, Statement* st, HWND control) {
    std::string text;
    std::int32_t start = 0, ignoreCase = 0;
    if (!subText(k, st, 3, text) || !subInt(k, st, 4, start) || !subInt(k, st, 5, ignoreCase)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    FINDTEXTEXA find{};
    find.chrg.cpMin = start;
    find.chrg.cpMax = -1;
    find.lpstrText = text.c_str();
    ControlInUse use(control);
    const WPARAM flags = ignoreCase == 0 ? FR_MATCHCASE : 0;
    const LRESULT found = use.alive() ? use.send(EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)) : -1;
    return setIntResult(k, st, static_cast<std::int32_t>(found));
}

// Sub-command 15: selects characters a3 to a4.
Statement* selectRange(Kestrun& k, Statement* st, HWND control) {
    std::int32_t start = 0, end = 0;
    if (!subInt(k, st, 3, start) || !subInt(k, st, 4, end)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    CHARRANGE range{start, end};
    ControlInUse use(control);
    use.send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return st;
}

// Sub-command 17: the selected text as the STRING result (cut to the result's capacity). The
// control copies the whole selection without being told the room, so it gets a buffer as large
// as the selection can be.
Statement* selectedText(Kestrun& k, Statement* st, HWND control) {
    ControlInUse use(control);
    CHARRANGE range{0, 0};
    use.send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const std::size_t length = range.cpMax > range.cpMin ? static_cast<std::size_t>(range.cpMax - range.cpMin) : 0;
    // Line ends may come out as two characters each.
    const std::size_t room = 2 * length + 2;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[room]);
    if (!buffer) return failStatement(k, 2);
    buffer[0] = '\0';
    LRESULT copied = use.send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.get()));
    if (copied < 0 || static_cast<std::size_t>(copied) >= room) copied = 0;
    return setStringResult(k, st, buffer.get(), static_cast<std::size_t>(copied));
}

// Sub-command 35: pastes the clipboard's first format when the control can take it.
Statement* pasteSpecial(Kestrun& k, Statement* st, HWND control) {
    (void)k;
    UINT format = 0;
    if (::OpenClipboard(control)) {
        format = ::EnumClipboardFormats(0);
        ::CloseClipboard();
    }
    if (format == 0) return st;
    ControlInUse use(control);
    if (!use.send(EM_CANPASTE, format, 0)) return st;
    REPASTESPECIAL special{0, 0};
    use.send(EM_PASTESPECIAL, format, reinterpret_cast<LPARAM>(&special));
    return st;
}

}  // namespace

Statement* richEditCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    switch (sub) {
        case 5: return findText(k, st, control);
        case 11: return readLineText(k, st, control);
        case 15: return selectRange(k, st, control);
        case 16: return storeSelection(k, st, control, true);
        case 17: return selectedText(k, st, control);
        case 24: return replaceSelection(k, st, control);
        case 25: return setCharacterFormat(k, st, control, false);
        case 26: return setTextColour(k, st, control, false);
        case 27: return setCharacterFormat(k, st, control, true);
        case 28: return setTextColour(k, st, control, true);
        case 29: return setMargins(k, st, control);
        case 30: return setFormattingSize(k, st, control);
        case 31: return setLineWrapping(k, st, control);
        case 33: return streamThroughVariable(k, st, control, true);
        case 34: return streamThroughVariable(k, st, control, false);
        case 35: return pasteSpecial(k, st, control);
        case 36: return setParagraphAlignment(k, st, control);
        case 37: return setBaselineOffset(k, st, control);
        case 38: return printRichText(k, st, control);
        default: break;
    }
    const MessageSubCommand* entry = findMessageSubCommand(kRichEditMessages, std::size(kRichEditMessages), sub);
    return entry ? runMessageSubCommand(k, st, control, *entry) : st;
}

}  // namespace kestrun
