// CColorStatic: image statics (SS_BITMAP) show the bitmap their text names.
#include "color_control.h"
#include "control_image.h"

namespace kestrun {

namespace {

// Static types are a value in the low bits, not flags, so the masked type must equal SS_BITMAP
// exactly; types sharing its bits, such as SS_ENHMETAFILE, are not image statics.
bool isImageStatic(HWND window) { return (::GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP; }

}  // namespace

void CColorStatic::onAttached() {
    if (!isImageStatic(hwnd())) return;
    image_.reset(loadImageFromWindowText(hwnd()));
    if (image_) ::SendMessageA(hwnd(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_.get()));
}

LRESULT CColorStatic::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The new bitmap is set on the static before the original procedure stores the text. The old
    // image_ is replaced only after the static holds the new one.
    if (message == WM_SETTEXT && isImageStatic(hwnd())) {
        char name[kImageNameLength + 1] = {};
        // A null text leaves the name empty, and longer names are cut to kImageNameLength
        // characters.
        if (const char* text = reinterpret_cast<const char*>(lParam)) lstrcpynA(name, text, sizeof name);
        win32::OwnedBitmap fresh(loadImageFromText(name));
        ::SendMessageA(hwnd(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fresh.get()));
        image_ = std::move(fresh);
    }
    return callOriginal(message, wParam, lParam);
}

}  // namespace kestrun
