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

namespace {

constexpr int kFirstTooltipCode = -520;  // TTN_FIRST
constexpr int kLastTooltipCode = -549;   // TTN_LAST

bool isTooltipCode(int code) { return code <= kFirstTooltipCode && code >= kLastTooltipCode; }

// The platform id of the button a tooltip text request names (a tool named by its window: that
// window's id).
UINT_PTR requestedButton(UINT_PTR idFrom, UINT flags) {
    if (flags & TTF_IDISHWND) return static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(idFrom)));
    return idFrom;
}

}  // namespace

// 1. A tooltip's request for its text: the tool is the button with the request's id; the answer
//    is the text kept for that button, none when there is none (a zero id leaves the request
//    as it is), and the request counts as handled. Requests in wide characters (what some
//    systems' tooltips send) get the same text.
// 2. The tooltip's other notifications and custom drawing are taken as handled with no action.
// 3. Everything else is not the toolbar's to answer here.
bool CColorToolbar::answerNotify(const NMHDR& header, LRESULT& result) {
    const int code = static_cast<int>(header.code);
    if (code == static_cast<int>(TTN_NEEDTEXTA)) {
        auto& request = const_cast<NMTTDISPINFOA&>(reinterpret_cast<const NMTTDISPINFOA&>(header));
        if (UINT_PTR id = requestedButton(header.idFrom, request.uFlags)) {
            request.szText[0] = '\0';
            request.lpszText = request.szText;
            request.hinst = nullptr;
            if (const char* text = tooltipFor(id)) lstrcpynA(request.szText, text, sizeof request.szText);
        }
        result = 1;
        return true;
    }
    if (code == static_cast<int>(TTN_NEEDTEXTW)) {
        auto& request = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        if (UINT_PTR id = requestedButton(header.idFrom, request.uFlags)) {
            request.szText[0] = L'\0';
            request.lpszText = request.szText;
            request.hinst = nullptr;
            if (const char* text = tooltipFor(id)) {
                const int made = ::MultiByteToWideChar(CP_ACP, 0, text, -1, request.szText,
                                                       static_cast<int>(sizeof request.szText / sizeof request.szText[0]));
                if (made == 0) request.szText[0] = L'\0';
            }
        }
        result = 1;
        return true;
    }
    if (isTooltipCode(code) || code == static_cast<int>(NM_CUSTOMDRAW)) {
        result = 0;
        return true;
    }
    return false;
}

// A notification is a toolbar's tooltip's when that tooltip sent it (its requests and its custom
// drawing), or when it is a tooltip request that the toolbar itself passed on.
bool answerToolbarTooltip(HWND parent, UINT message, LPARAM lParam, LRESULT& result) {
    if (message != WM_NOTIFY || !lParam || !parent) return false;
    const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
    const int code = static_cast<int>(header.code);
    const bool tooltipCode = isTooltipCode(code);
    if ((!tooltipCode && code != static_cast<int>(NM_CUSTOMDRAW)) || !header.hwndFrom) return false;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto* toolbar = dynamic_cast<CColorToolbar*>(win32::WindowObject::fromHandle(child));
        if (!toolbar) continue;
        const HWND tooltip = reinterpret_cast<HWND>(::SendMessageA(child, TB_GETTOOLTIPS, 0, 0));
        if (header.hwndFrom == tooltip || (tooltipCode && header.hwndFrom == child))
            return toolbar->answerNotify(header, result);
    }
    return false;
}

LRESULT CColorToolbar::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        LRESULT result = 0;
        if (answerNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
    }
    return callOriginal(message, wParam, lParam);
}

}  // namespace kestrun
