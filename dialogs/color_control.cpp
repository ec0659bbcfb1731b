// The colours, brushes and fonts every coloured control shares, the reflection of its parent's
// requests to it, and the controls that differ only in how they answer colour requests.
#include "color_control.h"

#include <new>

namespace kestrun {

// Text starts as the button-text colour and the background as the button-face colour, while the
// brush starts in the window colour. With an index of 0 or more, both colour and brush follow that
// system colour. With -1, backColour_ stays the button face but the brush keeps the window colour.
CColorControl::CColorControl(int backColourIndex)
    : textColour_(::GetSysColor(COLOR_BTNTEXT)),
      backColour_(::GetSysColor(COLOR_BTNFACE)),
      backBrush_(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW))) {
    // The qualified call runs the base version even when a class overrides setBackColour. This
    // makes the brush from the new colour; CColorEdit, for example, ends with window-coloured
    // background and brush.
    if (backColourIndex >= 0) CColorControl::setBackColour(::GetSysColor(backColourIndex));
}

bool CColorControl::attachTo(HWND window) {
    // Subclassing comes first so the object sees the window's messages. The font is sent without a
    // repaint, and onAttached runs last so each class's setup finds the window and its style in
    // place.
    if (!subclass(window)) return false;
    if (font_) ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    onAttached();
    return true;
}

void CColorControl::setBackColour(COLORREF colour) {
    backColour_ = colour;
    // The brush for the new colour replaces the old one in backBrush_; it is null if
    // CreateSolidBrush failed.
    backBrush_.reset(::CreateSolidBrush(colour));
}

void CColorControl::setFont(HFONT font) {
    // The window lets go of the old font before it is deleted.
    if (hwnd()) ::SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    font_.reset(font);
}

HBRUSH CColorControl::answerColourRequest(HDC dc, UINT kind) { return fullAnswer(dc); }

// A missing brush, left by a failed CreateSolidBrush, is tried again at each request until one is
// made.
HBRUSH CColorControl::fullAnswer(HDC dc) {
    ::SetTextColor(dc, textColour_);
    ::SetBkColor(dc, backColour_);
    if (!backBrush_) backBrush_.reset(::CreateSolidBrush(backColour_));
    return backBrush_.get();
}

// Returns null when no brush was made, which reflectToControl treats as leaving the request to
// default painting.
HBRUSH CColorControl::simpleAnswer(HDC dc) {
    ::SetTextColor(dc, textColour_);
    ::SetBkColor(dc, backColour_);
    return backBrush_.get();
}

HBRUSH CColorScrollBar::answerColourRequest(HDC dc, UINT kind) {
    // A null answer makes reflectToControl return false, so the system paints the bar in its usual
    // colours.
    if (backColour_ == ::GetSysColor(COLOR_SCROLLBAR)) return nullptr;
    return fullAnswer(dc);
}

// The combo box's own edit and list parts, and message boxes, ask the combo box for their
// colours; after its class's answer it gives its own.
LRESULT CColorComboBox::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The class's own result is computed first and then replaced for every colour request in this
    // range.
    const LRESULT result = callOriginal(message, wParam, lParam);
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORLISTBOX)
        return reinterpret_cast<LRESULT>(fullAnswer(reinterpret_cast<HDC>(wParam)));
    return result;
}

bool reflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // lParam names the control's window, and kind is the offset from WM_CTLCOLORMSGBOX;
    // WM_CTLCOLOREDIT, for example, gives 1.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        auto* control = dynamic_cast<CColorControl*>(
            win32::WindowObject::fromHandle(reinterpret_cast<HWND>(lParam)));
        // A window with no coloured-control object behind it stays with the parent's default
        // processing.
        if (!control) return false;
        HBRUSH brush = control->answerColourRequest(reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX);
        if (!brush) return false;
        result = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    if (message == WM_DRAWITEM && lParam) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        auto* control = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(item.hwndItem));
        if (!control || !control->drawItem(item)) return false;
        // TRUE tells the system the item was drawn.
        result = TRUE;
        return true;
    }
    return false;
}

// Allocation uses nothrow new, so an out-of-memory failure gives null just like an unknown type. A
// combination of bits such as 3 matches no case.
std::unique_ptr<CColorControl> makeColorControl(std::uint32_t type) {
    switch (type) {
        case kPushButton:
        case kCheckBox:
        case kRadioButton: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorButton);
        case kEditBox: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorEdit);
        case kListBox: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorListBox);
        case kScrollBar: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorScrollBar);
        case kComboBox: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorComboBox);
        case kStaticText: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorStatic);
        case kListView: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorListView);
        case kStatusBar: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorStatus);
        case kRichEdit: return std::unique_ptr<CColorControl>(new (std::nothrow) CColorRichEdit);
        default: return nullptr;
    }
}

}  // namespace kestrun
