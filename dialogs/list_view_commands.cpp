// The general control command's sub-commands for list views (class SysListView32): items,
// columns, sub-item texts and the selection.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "control_command.h"
#include "results.h"

namespace kestrun {

namespace {

// The width a new or renamed column gets: its heading's width and that of "XX" as the list
// view measures them.
int columnWidthFor(HWND listView, const std::string& heading) {
    // The heading and "XX" are measured separately in the list view's own font and added, so a
    // heading 40 pixels wide with "XX" at 14 gets a column of 54 pixels.
    const LRESULT text = ::SendMessageA(listView, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(heading.c_str()));
    const LRESULT margin = ::SendMessageA(listView, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("XX"));
    return static_cast<int>(text + margin);
}

// The text of an item's sub-item, read with a buffer grown until the text fits (no further than
// the result text's capacity, to which it is cut anyway).
std::string subItemText(HWND listView, std::int32_t item, std::int32_t subItem) {
    // The first try takes 256 characters; each pass that may have cut the text doubles the buffer.
    std::vector<char> buffer(256);
    for (;;) {
        LVITEMA request{};
        request.iSubItem = subItem;
        request.pszText = buffer.data();
        request.cchTextMax = static_cast<int>(buffer.size());
        // The message returns the number of characters copied without the terminator, so a text
        // that filled the buffer reports size minus one.
        const LRESULT length = ::SendMessageA(listView, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                                              reinterpret_cast<LPARAM>(&request));
        const std::size_t got = length > 0 ? static_cast<std::size_t>(length) : 0;
        // Stops when the text left at least one spare character (not cut), or once the buffer has
        // outgrown the result's capacity. A 300-character text gives 255 in 256, then 300 in 512,
        // where 301 < 512 ends the loop.
        if (got + 1 < buffer.size() || buffer.size() > kResultTextLength) {
            buffer.back() = '\0';
            // Forcing the last byte to zero and taking at most size minus one characters keeps the
            // copy inside the buffer whatever length was reported.
            return std::string(buffer.data(), got < buffer.size() ? got : buffer.size() - 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

Statement* textResult(Kestrun& k, Statement* st, const std::string& text) {
    return setStringResult(k, st, text.data(), text.size());
}

}  // namespace

// Arguments from index 3 are fetched in order before the control is used; a control that went
// meanwhile (the program closed its window) is left alone.
Statement* listViewCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    // a and b take the numeric sub-arguments in order, text the string one; each case reads only
    // the ones it needs.
    std::int32_t a = 0, b = 0;
    std::string text;
    switch (sub) {
        // Fetches no argument, so nothing runs between the caller's lookup and the message, and
        // the window is not checked again.
        case 0:
            ::SendMessageA(control, LVM_DELETEALLITEMS, 0, 0);
            return st;
        case 1:
            if (!subInt(k, st, 3, a)) return nullptr;
            if (::IsWindow(control)) ::SendMessageA(control, LVM_DELETECOLUMN, static_cast<WPARAM>(a), 0);
            return st;
        case 2:
            if (!subInt(k, st, 3, a)) return nullptr;
            if (::IsWindow(control)) ::SendMessageA(control, LVM_DELETEITEM, static_cast<WPARAM>(a), 0);
            return st;
        case 3: {
            if (!subInt(k, st, 3, a) || !subText(k, st, 4, text)) return nullptr;
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = a;
            // The list view only reads the text here; the string lives until the message returns.
            item.pszText = &text[0];
            if (::IsWindow(control)) ::SendMessageA(control, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            return st;
        }
        // 4 inserts a column at index a and 8 renames column a; both give it the width of its
        // heading.
        case 4:
        case 8: {
            if (!subInt(k, st, 3, a) || !subText(k, st, 4, text)) return nullptr;
            if (!::IsWindow(control)) return st;
            LVCOLUMNA column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = columnWidthFor(control, text);
            column.pszText = &text[0];
            // Only insertion sets alignment and sub-item, so renaming leaves those as they were.
            if (sub == 4) {
                column.mask |= LVCF_FMT | LVCF_SUBITEM;
                column.fmt = LVCFMT_LEFT;
                column.iSubItem = a;
            }
            ::SendMessageA(control, sub == 4 ? LVM_INSERTCOLUMNA : LVM_SETCOLUMNA, static_cast<WPARAM>(a),
                           reinterpret_cast<LPARAM>(&column));
            return st;
        }
        case 5: {
            // Sets the text of sub-item b of item a; sub-item 0 is the item's own label.
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b) || !subText(k, st, 5, text)) return nullptr;
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = a;
            item.iSubItem = b;
            item.pszText = &text[0];
            if (::IsWindow(control)) ::SendMessageA(control, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            return st;
        }
        case 6:
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b)) return nullptr;
            // A control that went gives an empty result instead of an error.
            return textResult(k, st, ::IsWindow(control) ? subItemText(control, a, b) : std::string());
        case 7:
            return setIntResult(k, st, static_cast<std::int32_t>(::SendMessageA(control, LVM_GETSELECTEDCOUNT, 0, 0)));
        case 9: {
            if (!subInt(k, st, 3, a)) return nullptr;
            // A column that does not exist, or a failed read, leaves an empty heading; the last
            // byte is zeroed so strlen stays inside the buffer.
            char heading[255] = {};
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT;
            column.pszText = heading;
            column.cchTextMax = sizeof heading;
            if (!::IsWindow(control) ||
                !::SendMessageA(control, LVM_GETCOLUMNA, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&column)))
                heading[0] = '\0';
            heading[sizeof heading - 1] = '\0';
            return setStringResult(k, st, heading, std::strlen(heading));
        }
        case 10:
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b)) return nullptr;
            if (::IsWindow(control))
                ::SendMessageA(control, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(a), MAKELPARAM(b & 0xFFFF, 0));
            return st;
        case 11:
            if (!subInt(k, st, 3, a)) return nullptr;
            return setIntResult(k, st,
                                static_cast<std::int32_t>(::SendMessageA(control, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(a), 0)));
        // Only the selected bit of item a changes; other items keep their state, so in a
        // multi-selection view this adds to the selection.
        case 12: {
            if (!subInt(k, st, 3, a)) return nullptr;
            LVITEMA item{};
            item.mask = LVIF_STATE;
            item.iItem = a;
            item.state = LVIS_SELECTED;
            item.stateMask = LVIS_SELECTED;
            if (::IsWindow(control)) ::SendMessageA(control, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            return st;
        }
        case 13:
            if (!subInt(k, st, 3, a)) return nullptr;
            // The state comes back masked to the selected bit, so any nonzero value means
            // selected.
            return setIntResult(
                k, st, ::SendMessageA(control, LVM_GETITEMSTATE, static_cast<WPARAM>(a), LVIS_SELECTED) ? 1 : 0);
        case 14: {
            if (!subText(k, st, 3, text)) return nullptr;
            LVFINDINFOA find{};
            find.flags = LVFI_STRING;
            find.psz = text.c_str();
            // Start index -1 searches from the first item for the whole text; -1 results when
            // nothing matches or the control went.
            const LRESULT found = ::IsWindow(control)
                                      ? ::SendMessageA(control, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(&find))
                                      : -1;
            return setIntResult(k, st, static_cast<std::int32_t>(found));
        }
        case 15:
            return setIntResult(k, st, static_cast<std::int32_t>(::SendMessageA(control, LVM_GETTOPINDEX, 0, 0)));
        case 16:
            return setIntResult(k, st, static_cast<std::int32_t>(::SendMessageA(control, LVM_GETITEMCOUNT, 0, 0)));
        // An unknown sub-command does nothing and the statement goes on.
        default:
            return st;
    }
}

}  // namespace kestrun
