// The general control command's sub-commands for edit boxes.
#include <windows.h>

#include <iterator>

#include "control_command.h"
#include "results.h"
#include "text_control_support.h"

namespace kestrun {

namespace {

constexpr ParamSource kZero{ParamFrom::Constant, 0};

// Sub-commands that are one message each: the number, the message, where wParam and lParam come
// from, and a flag. Numbers 8, 12, 13 and 17 are absent because editCommand's switch handles them
// first.
constexpr MessageSubCommand kEditMessages[] = {
    {0, EM_CANUNDO, kZero, kZero, true},
    {1, WM_CLEAR, kZero, kZero, false},
    {2, WM_COPY, kZero, kZero, false},
    {3, WM_CUT, kZero, kZero, false},
    {4, EM_EMPTYUNDOBUFFER, kZero, kZero, false},
    {5, EM_GETFIRSTVISIBLELINE, kZero, kZero, true},
    {6, EM_LIMITTEXT, {ParamFrom::Number, 3}, kZero, false},
    {7, EM_GETLIMITTEXT, kZero, kZero, true},
    {9, EM_GETLINECOUNT, kZero, kZero, true},
    {10, EM_GETMODIFY, kZero, kZero, true},
    {11, EM_SETMODIFY, {ParamFrom::Number, 3}, kZero, false},
    {14, EM_LINEFROMCHAR, {ParamFrom::Integer, 3}, kZero, true},
    {15, EM_LINELENGTH, {ParamFrom::Integer, 3}, kZero, true},
    {16, WM_PASTE, kZero, kZero, false},
    {18, EM_SETMARGINS, {ParamFrom::Constant, EC_LEFTMARGIN | EC_RIGHTMARGIN}, {ParamFrom::LowWords, 3}, false},
    {19, EM_UNDO, kZero, kZero, false},
};

// Sub-command 12: selects a3 to a4 and scrolls the caret into view.
Statement* selectRange(Kestrun& k, Statement* st, HWND control) {
    std::int32_t start = 0, end = 0;
    // Both arguments are fetched before the control is checked again, since fetching may run
    // program code that closes it.
    if (!subInt(k, st, 3, start) || !subInt(k, st, 4, end)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    // Start and end go to the control unchanged, so 0 and -1 select all the text.
    use.send(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    // Scrolling comes after the selection so that the caret's new place is what becomes visible.
    use.send(EM_SCROLLCARET, 0, 0);
    return st;
}

}  // namespace

Statement* editCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    // These four sub-commands need more than a single message; all other numbers go through the
    // table.
    switch (sub) {
        case 8: return readLineText(k, st, control);
        case 12: return selectRange(k, st, control);
        case 13: return storeSelection(k, st, control, false);
        case 17: return replaceSelection(k, st, control);
        default: break;
    }
    const MessageSubCommand* entry = findMessageSubCommand(kEditMessages, std::size(kEditMessages), sub);
    // A number in neither the switch nor the table returns st with no error.
    return entry ? runMessageSubCommand(k, st, control, *entry) : st;
}

}  // namespace kestrun
