// CColorToolbar: a toolbar of program buttons with tooltip texts per button.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "color_control.h"
#include "kestrun.h"

namespace kestrun {

namespace {

constexpr BYTE kSeparatorWidth = 8;

}  // namespace

bool CColorToolbar::create(DWORD style, HWND parent, int id) {
    if (!parent) return false;
    HWND window = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, "", style, 0, 0, 0, 0, parent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleA(nullptr),
                                    nullptr);
    if (!window) return false;
    ::SendMessageA(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (!attachTo(window)) {
        ::DestroyWindow(window);
        return false;
    }
    return true;
}

bool CColorToolbar::addButtons(const std::int32_t* ids, std::size_t count) {
    HWND toolbar = hwnd();
    if (!toolbar) return false;
    for (LRESULT n = ::SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0); n > 0; --n)
        ::SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0);
    const bool vertical = (::GetWindowLongA(toolbar, GWL_STYLE) & CCS_VERT) != 0;
    int realButtons = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TBBUTTON button{};
        button.fsState = TBSTATE_ENABLED | (vertical ? TBSTATE_WRAP : 0);
        button.fsStyle = TBSTYLE_BUTTON;
        if (ids && ids[i] == 0) {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = kSeparatorWidth;
        } else if (ids) {
            button.idCommand = ids[i];
            button.iBitmap = realButtons;
            button.iString = realButtons;
            ++realButtons;
        }
        if (!::SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button))) return false;
    }
    return true;
}

void CColorToolbar::addTooltip(std::int32_t programId, const char* text) {
    if (programId == 0 || !text) return;
    std::string kept(text, ::strnlen(text, kTooltipLength));
    for (Tooltip& tip : tooltips_) {
        if (tip.programId == programId) {
            tip.text = std::move(kept);
            return;
        }
    }
    tooltips_.push_back(Tooltip{programId, std::move(kept)});
}

const char* CColorToolbar::tooltipFor(UINT_PTR platformId) const {
    for (const Tooltip& tip : tooltips_)
        if (static_cast<UINT_PTR>(static_cast<std::uint32_t>(tip.programId) + kControlIdOffset) == platformId)
            return tip.text.c_str();
    return nullptr;
}

// 1. A tooltip's request for its text: the tool is the button with the request's id (or, for a
//    tool named by its window, that window's id); the answer is the text kept for that button,
//    none when there is none, and the request counts as handled.
// 2. The tooltip's other notifications and custom drawing are taken as handled with no action.
// 3. Everything else is the toolbar class's.
bool CColorToolbar::onNotify(const NMHDR& header, LRESULT& result) {
    const int code = static_cast<int>(header.code);
    if (code == static_cast<int>(TTN_NEEDTEXTA)) {
        auto& request = const_cast<NMTTDISPINFOA&>(reinterpret_cast<const NMTTDISPINFOA&>(header));
        UINT_PTR id = header.idFrom;
        if (request.uFlags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
        if (id != 0) {
            request.szText[0] = '\0';
            request.lpszText = request.szText;
            if (const char* text = tooltipFor(id)) {
                std::strncpy(request.szText, text, sizeof request.szText - 1);
                request.szText[sizeof request.szText - 1] = '\0';
            }
        }
        result = 1;
        return true;
    }
    if ((code >= -549 && code <= -521) || code == static_cast<int>(NM_CUSTOMDRAW)) {
        result = 0;
        return true;
    }
    return false;
}

LRESULT CColorToolbar::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        LRESULT result = 0;
        if (onNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
    }
    return callOriginal(message, wParam, lParam);
}

}  // namespace kestrun
