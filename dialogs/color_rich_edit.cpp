// CColorRichEdit: a rich-edit control that paints its own background and keeps an OLE callback.
#include <new>

#include "color_control.h"
#include "rich_edit_callback.h"

namespace kestrun {

CColorRichEdit::CColorRichEdit() : CColorControl(-1), callback_(new (std::nothrow) RichEditOleCallback) {
    if (callback_) callback_->AddRef();
}

CColorRichEdit::~CColorRichEdit() {
    // The window (and its reference to the callback) goes first.
    destroyWindow();
    if (callback_) callback_->Release();
}

void CColorRichEdit::setBackColour(COLORREF colour) {
    backColour_ = colour;
    backColourSet_ = true;
    if (hwnd()) ::SendMessageA(hwnd(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colour));
}

void CColorRichEdit::onAttached() {
    if (callback_) ::SendMessageA(hwnd(), EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(callback_));
    if (backColourSet_) ::SendMessageA(hwnd(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(backColour_));
}

}  // namespace kestrun
