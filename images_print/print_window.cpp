// Printing a window: its surface as a picture, or the program's own redrawing onto the page.
#include <windows.h>

#include <algorithm>
#include <string>

#include "bitmap_printer.h"
#include "kestrun_wnd.h"

namespace kestrun {

namespace {

// Sets the window's printer context for as long as the owner lives: meanwhile the window's
// drawing statements draw into it.
class PrintingScope {
public:
    PrintingScope(HDC& slot, HDC printer) : slot_(slot) { slot_ = printer; }
    ~PrintingScope() { slot_ = nullptr; }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

private:
    HDC& slot_;
};

std::string titleOf(HWND window) {
    char title[512] = {};
    if (window) ::GetWindowTextA(window, title, sizeof title);
    return title;
}

}  // namespace

// 1. The screen's size (sW, sH) and the page's (hR, vR) in device units.
// 2. A document named after the title; nothing more when it does not start.
// 3. scale = min(hR / sW, vR / sH) and aspect = (sW / sH) / (hR / vR), at single precision.
// 4. One page: with a surface, the surface stretched onto (0, 0, scale x sW, scale x sH);
//    without, the page mapped from the screen's coordinates (window extent sW by aspect x sH,
//    landscape aspect x sW by sH; viewport the page) and the paint event given to the program.
// 5. End the document, or abort it when the page failed.
void CKestrunWnd::printDocument(HDC printer, bool landscape) {
    PrintingScope printing(printDC, printer);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const int pageWidth = ::GetDeviceCaps(printer, HORZRES);
    const int pageHeight = ::GetDeviceCaps(printer, VERTRES);
    if (screenWidth <= 0 || screenHeight <= 0 || pageWidth <= 0 || pageHeight <= 0) return;

    const std::string title = titleOf(hwnd());
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = title.c_str();
    if (::StartDocA(printer, &document) <= 0) return;

    const float scale = std::min(static_cast<float>(pageWidth) / static_cast<float>(screenWidth),
                                 static_cast<float>(pageHeight) / static_cast<float>(screenHeight));
    const float aspect = (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) /
                         (static_cast<float>(pageWidth) / static_cast<float>(pageHeight));
    bool failed = ::StartPage(printer) <= 0;
    if (!failed) {
        if (autoDraw && surface) {
            ::SetMapMode(printer, MM_TEXT);
            GBitmapPrinter bitmapPrinter;
            bitmapPrinter.setBitmap(surface.get(), nullptr);
            bitmapPrinter.setDestRect(RECT{0, 0, static_cast<LONG>(scale * static_cast<float>(screenWidth)),
                                           static_cast<LONG>(scale * static_cast<float>(screenHeight))});
            bitmapPrinter.print(printer);
        } else {
            ::SetMapMode(printer, MM_ANISOTROPIC);
            ::SetViewportOrgEx(printer, 0, 0, nullptr);
            ::SetWindowOrgEx(printer, 0, 0, nullptr);
            if (landscape)
                ::SetWindowExtEx(printer, static_cast<int>(aspect * static_cast<float>(screenWidth)), screenHeight,
                                 nullptr);
            else
                ::SetWindowExtEx(printer, screenWidth, static_cast<int>(aspect * static_cast<float>(screenHeight)),
                                 nullptr);
            ::SetViewportExtEx(printer, pageWidth, pageHeight, nullptr);
            deliver(WM_PAINT, 0, 0);
            // What the program's drawing left selected goes back to the context's own objects,
            // so its temporaries can go before the context does.
            ::SelectObject(printer, ::GetStockObject(BLACK_PEN));
            ::SelectObject(printer, ::GetStockObject(WHITE_BRUSH));
            ::SelectObject(printer, ::GetStockObject(SYSTEM_FONT));
            if (drawNesting == 0) dropUnselectedTemporaries(printer);
        }
        failed = ::EndPage(printer) <= 0;
    }
    if (failed)
        ::AbortDoc(printer);
    else
        ::EndDoc(printer);
}

}  // namespace kestrun
