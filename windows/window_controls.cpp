// Controls a program makes in its windows: each is a coloured control, a child of the window
// with the program's id + 2024, owned by the window's children list.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <utility>

#include "color_control.h"
#include "kestrun_wnd.h"

namespace kestrun {

namespace {

constexpr std::uint32_t kStartHidden = 0x80000;

// How one control type's window is made: its system class, extended style, the style bits the
// type adds to the program's, and whether the program's text becomes the window text (edit,
// list, combo and rich-edit boxes start empty: the program fills them with statements).
struct WindowControlKind {
    std::uint32_t type;
    const char* className;
    DWORD exStyle;
    DWORD addedStyle;
    bool keepsText;
};

constexpr WindowControlKind kWindowControlKinds[] = {
    {kPushButton, "BUTTON", 0, 0, true},
    {kCheckBox, "BUTTON", 0, 0, true},
    {kRadioButton, "BUTTON", 0, 0, true},
    {kEditBox, "EDIT", WS_EX_CLIENTEDGE, WS_BORDER, false},
    {kListBox, "LISTBOX", WS_EX_CLIENTEDGE, WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, false},
    {kScrollBar, "SCROLLBAR", 0, 0, false},
    {kComboBox, "COMBOBOX", WS_EX_CLIENTEDGE, WS_BORDER | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT, false},
    {kStaticText, "STATIC", 0, 0, true},
    {kListView, WC_LISTVIEWA, 0, 0, false},
    {kStatusBar, STATUSCLASSNAMEA, 0, 0, false},
    {kRichEdit, "RICHEDIT", 0, 0, false},
};

const WindowControlKind* windowControlKindOf(std::uint32_t type) {
    for (const WindowControlKind& kind : kWindowControlKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace

// 1. Child and visible, unless bit 0x80000 asks for a hidden control.
// 2. The type's class, extended style and style bits (a rich edit has a sunken edge only when it
//    asks for a border), the coloured object taking the new window at once.
// 3. A window that could not be made leaves nothing behind; a status bar in an MDI frame makes
//    room for itself beside the document windows.
win32::WindowObject* CKestrunWnd::createControl(std::uint32_t type, const char* text, std::uint32_t style,
                                                const RECT& rect, int id) {
    if (!hwnd()) return nullptr;
    const WindowControlKind* kind = windowControlKindOf(type);
    if (!kind) return nullptr;
    std::unique_ptr<CColorControl> control = makeColorControl(type);
    if (!control) return nullptr;
    style |= WS_CHILD | WS_VISIBLE;
    if (style & kStartHidden) style &= ~(kStartHidden | WS_VISIBLE);
    style |= kind->addedStyle;
    DWORD exStyle = kind->exStyle;
    if (type == kRichEdit && (style & WS_BORDER)) exStyle |= WS_EX_CLIENTEDGE;
    HWND window = ::CreateWindowExA(exStyle, kind->className, kind->keepsText && text ? text : "", style, rect.left,
                                    rect.top, rect.right - rect.left, rect.bottom - rect.top, hwnd(),
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleA(nullptr),
                                    nullptr);
    if (!window) return nullptr;
    if (!control->attachTo(window)) {
        ::DestroyWindow(window);
        return nullptr;
    }
    win32::WindowObject* made = control.get();
    children.push_back(std::move(control));
    if (type == kStatusBar && isMdiFrame()) layoutMdiClient();
    return made;
}

}  // namespace kestrun
