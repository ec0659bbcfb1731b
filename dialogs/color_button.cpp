// CColorButton: push buttons drawn by the object with its colours, and image buttons.
#include <string>

#include "color_control.h"
#include "control_image.h"
#include "gdi_handles.h"

namespace kestrun {

namespace {

bool isImageButton(HWND window) { return (::GetWindowLongA(window, GWL_STYLE) & BS_BITMAP) != 0; }

// Button styles that keep the platform's look: automatic check boxes and radio buttons (and
// other types with those bits), owner-drawn ones already, and image buttons.
bool keepsPlatformLook(LONG style) {
    const LONG low = style & 0xFF;
    return ((low & 0x1) && (low & 0x8)) || ((low & 0x1) && (low & 0x2)) || (low & BS_BITMAP);
}

std::string windowText(HWND window) {
    const int length = ::GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = ::GetWindowTextA(window, &text[0], static_cast<int>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

}  // namespace

// Push buttons become owner-drawn; an image button shows the bitmap its text names.
void CColorButton::onAttached() {
    const LONG style = ::GetWindowLongA(hwnd(), GWL_STYLE);
    if (!keepsPlatformLook(style)) ::SetWindowLongA(hwnd(), GWL_STYLE, style | BS_OWNERDRAW);
    if (style & BS_BITMAP) {
        image_.reset(loadImageFromWindowText(hwnd()));
        if (image_) ::SendMessageA(hwnd(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_.get()));
    }
}

// A new text of an image button names its new bitmap: the old one goes (after the button let go
// of it), the new one is loaded before the text is stored.
LRESULT CColorButton::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && isImageButton(hwnd())) {
        char name[kImageNameLength + 1] = {};
        if (const char* text = reinterpret_cast<const char*>(lParam)) lstrcpynA(name, text, sizeof name);
        win32::OwnedBitmap fresh(loadImageFromText(name));
        ::SendMessageA(hwnd(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fresh.get()));
        image_ = std::move(fresh);
    }
    return callOriginal(message, wParam, lParam);
}

// 1. The button and text rectangles are the item's; multi-line text keeps off the edges; pressed
//    text moves by one.
// 2. A default or focused button is one unit smaller, with an outline around the whole item.
// 3. The frame (a pushed or raised push-button frame, or for flat buttons an outline), then the
//    background colour inside it.
// 4. The text, centred, in the text colour; disabled single-line text embossed in grey.
bool CColorButton::drawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const LONG style = ::GetWindowLongA(hwnd(), GWL_STYLE);
    RECT button = item.rcItem;
    RECT textArea = item.rcItem;
    const std::string text = windowText(hwnd());
    const bool multiline = (style & BS_MULTILINE) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool marked = (item.itemState & (ODS_DEFAULT | ODS_FOCUS)) != 0;

    if (multiline)
        ::InflateRect(&textArea, -2 * ::GetSystemMetrics(SM_CXEDGE), -2 * ::GetSystemMetrics(SM_CYEDGE));
    if (pressed) ::OffsetRect(&textArea, 1, 1);
    if (marked) ::InflateRect(&button, -1, -1);

    if (!(style & BS_FLAT)) {
        ::DrawFrameControl(dc, &button, DFC_BUTTON,
                           DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    } else {
        win32::Selection noFill(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, button.left, button.top, button.right, button.bottom);
        ::InflateRect(&button, -1, -1);
    }
    {
        win32::OwnedBrush fill(::CreateSolidBrush(backColour_));
        ::FillRect(dc, &button, fill.get());
    }
    if (marked) {
        win32::Selection noFill(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    }
    if (text.empty()) return true;

    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::GetTextColor(dc);
    UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    if (multiline) {
        RECT measured = textArea;
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                    DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
        format = DT_WORDBREAK | DT_CENTER | DT_VCENTER;
        textArea.top += (textArea.bottom - textArea.top) / 2 - (measured.bottom - measured.top) / 2;
    }
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (item.itemState & ODS_DISABLED) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        if (multiline) {
            ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textArea, format);
        } else {
            const int x = (textArea.left + textArea.right) / 2 - extent.cx / 2;
            const int y = (textArea.top + textArea.bottom) / 2 - extent.cy / 2 - 1;
            ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()),
                         static_cast<WPARAM>(text.size()), x, y, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
        }
    } else {
        ::SetTextColor(dc, textColour_);
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textArea, format);
    }
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
    return true;
}

}  // namespace kestrun
