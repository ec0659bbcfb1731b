// The general control command's sub-commands for toolbars: sizes, button state and style,
// button strings and tooltips. Button ids are the program's; the toolbar knows them + 2024.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "color_control.h"
#include "control_command.h"
#include "kestrun_wnd.h"
#include "results.h"

namespace kestrun {

namespace {

WPARAM buttonId(std::int32_t programId) {
    return static_cast<WPARAM>(static_cast<std::uint32_t>(programId) + static_cast<std::uint32_t>(kControlIdOffset));
}

// An MDI frame lays its document area out again around the toolbar.
void relayoutFrame(HWND toolbar) {
    auto* frame = dynamic_cast<CKestrunWnd*>(win32::WindowObject::fromHandle(::GetParent(toolbar)));
    if (frame && frame->isMdiFrame()) frame->layoutMdiClient();
}

// The toolbar sizes itself to its buttons, and an MDI frame makes room for it.
void refit(HWND toolbar) {
    ::SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    relayoutFrame(toolbar);
}

// The "|"-separated pieces of texts as consecutive zero-terminated strings ending with an empty
// one, the form the toolbar takes its button strings in.
std::string stringList(const std::string& texts) {
    std::string list = texts;
    for (char& c : list)
        if (c == '|') c = '\0';
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

}  // namespace

// Arguments from index 3 are fetched in order before the toolbar is used; a toolbar that went
// meanwhile is left alone.
Statement* toolbarCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    std::int32_t a = 0, b = 0;
    std::string text;
    switch (sub) {
        case 0: {
            ::SendMessageA(control, TB_AUTOSIZE, 0, 0);
            const LONG style = ::GetWindowLongA(control, GWL_STYLE);
            if ((style & 3) == CCS_BOTTOM) ::InvalidateRect(control, nullptr, TRUE);
            if (style & CCS_VERT) relayoutFrame(control);
            return st;
        }
        case 1:
        case 2:
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b)) return nullptr;
            if (!::IsWindow(control)) return st;
            ::SendMessageA(control, sub == 1 ? TB_SETBITMAPSIZE : TB_SETBUTTONSIZE, 0, MAKELPARAM(a & 0xFFFF, b & 0xFFFF));
            refit(control);
            return st;
        case 3:
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b)) return nullptr;
            if (::IsWindow(control)) ::SendMessageA(control, TB_ENABLEBUTTON, buttonId(a), MAKELPARAM((b & 0xFFFF) != 0, 0));
            return st;
        case 4: {
            if (!subText(k, st, 3, text)) return nullptr;
            if (text.empty() || !::IsWindow(control)) return st;
            const std::string list = stringList(text);
            ::SendMessageA(control, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(list.data()));
            refit(control);
            return st;
        }
        case 5: {
            if (!subInt(k, st, 3, a) || !subInt(k, st, 4, b)) return nullptr;
            TBBUTTONINFOA info{};
            info.cbSize = sizeof info;
            info.dwMask = TBIF_STYLE;
            info.fsStyle = static_cast<BYTE>(b & 0xFF);
            if (::IsWindow(control)) ::SendMessageA(control, TB_SETBUTTONINFOA, buttonId(a), reinterpret_cast<LPARAM>(&info));
            return st;
        }
        case 6:
            if (!subInt(k, st, 3, a)) return nullptr;
            return setIntResult(k, st, static_cast<std::int32_t>(::SendMessageA(control, TB_ISBUTTONCHECKED, buttonId(a), 0)));
        case 7:
            return setIntResult(k, st, LOWORD(::SendMessageA(control, TB_GETBUTTONSIZE, 0, 0)));
        case 8:
            return setIntResult(k, st, HIWORD(::SendMessageA(control, TB_GETBUTTONSIZE, 0, 0)));
        case 9: {
            if (!subInt(k, st, 3, a) || !subText(k, st, 4, text)) return nullptr;
            if (auto* toolbar = dynamic_cast<CColorToolbar*>(win32::WindowObject::fromHandle(control)))
                toolbar->addTooltip(a, text.c_str());
            return st;
        }
        default:
            return st;
    }
}

}  // namespace kestrun
