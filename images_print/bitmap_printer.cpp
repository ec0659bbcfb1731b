// Printing a bitmap: its packed copy, and the stretch onto the page.
#include "bitmap_printer.h"

#include <cstring>
#include <new>

#include "gdi_handles.h"

namespace kestrun {

namespace {

// Lines in each strip that drawBands cuts a band into; a band shorter than this becomes one strip
// of its own height.
constexpr LONG kStripHeight = 75;

// Bytes of one pixel row: rows are padded to whole 32-bit words.
std::size_t rowBytes(LONG width, WORD bitsPerPixel) {
    // Bits are rounded up to whole bytes, then cleared down to a multiple of 4. For example, 10
    // pixels at 24 bits give 240 bits, (240 + 31) / 8 = 33, and 33 & ~3 = 32 bytes.
    return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 8) & ~static_cast<std::size_t>(3);
}

// The screen's context (GetDC of no window): released when the owner goes.
class ScreenDC {
public:
    // GetDC may give null, so the destructor releases only a context it got. Copying is deleted so
    // that the release happens only once.
    ScreenDC() : dc_(::GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_) ::ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// Banding is never used on the NT platform. On other platforms, it is used when the driver reports
// that it supports the NEXTBAND escape.
bool bandingWanted(HDC dc) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) return false;
    int escape = NEXTBAND;
    return ::Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) > 0;
}

}  // namespace

// Does nothing without a packed copy or a context; layout runs before draw on the same context.
void GBitmapPrinter::print(HDC dc) {
    if (dib.empty() || !dc) return;
    layout(dc);
    draw(dc);
}

// The image goes on one page of its own document. EndPage is called only after StartPage
// succeeded, and EndDoc after any StartDoc that succeeded.
void GBitmapPrinter::printDocument(HDC dc) {
    if (dib.empty() || !dc) return;
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = docName;
    if (::StartDocA(dc, &document) <= 0) return;
    if (::StartPage(dc) > 0) {
        print(dc);
        ::EndPage(dc);
    }
    ::EndDoc(dc);
}

// A null text becomes an empty name. The last byte is always set to the terminator, because
// strncpy leaves a cut text without one.
void GBitmapPrinter::setDocName(const char* text) {
    std::strncpy(docName, text ? text : "", sizeof docName - 1);
    docName[sizeof docName - 1] = '\0';
}

// 1. Nothing without a destination or a bitmap.
// 2. Printers that hand out bands get the bitmap strip by strip; all others in one stretch of
//    the whole bitmap onto the destination.
void GBitmapPrinter::draw(HDC dc) {
    if (::IsRectEmpty(&destRect) || dib.empty()) return;
    const LONG width = info()->bmiHeader.biWidth;
    const LONG height = info()->bmiHeader.biHeight;
    if (bandingWanted(dc)) {
        drawBands(dc, width, height);
        return;
    }
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, destRect.left, destRect.top, destRect.right - destRect.left, destRect.bottom - destRect.top,
                    0, 0, width, height, dib.data() + bitsOffset, info(), DIB_RGB_COLORS, SRCCOPY);
}

// Each band the printer gives is cut into strips of 75 lines (fewer in a smaller band); each
// strip gets the part of the bitmap that maps onto it.
void GBitmapPrinter::drawBands(HDC dc, int width, int height) {
    for (;;) {
        RECT band{};
        // The loop ends when the escape fails or hands back an empty band.
        if (::Escape(dc, NEXTBAND, 0, nullptr, reinterpret_cast<LPSTR>(&band)) <= 0 || ::IsRectEmpty(&band)) return;
        const LONG bandHeight = band.bottom - band.top;
        const LONG stripHeight = bandHeight < kStripHeight ? bandHeight : kStripHeight;
        // The count is rounded to the nearest strip. For example, a 200-line band gives (200 + 37)
        // / 75 = 3 strips, at offsets 0, 75 and 150 from band.top.
        const LONG strips = (bandHeight + stripHeight / 2) / stripHeight;
        for (LONG i = 0; i < strips; ++i) {
            RECT strip{band.left, band.top + i * stripHeight, band.right, band.top + (i + 1) * stripHeight};
            // The source starts as the whole bitmap so that mapBand scales by its full size.
            // StretchDIBits counts source rows from the bottom, so the top-based mapped rows are
            // turned: with height 300, mapped rows 0 to 100 start at y 200.
            RECT source{0, 0, width, height};
            if (!mapBand(strip, source)) continue;
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchDIBits(dc, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, source.left,
                            height - source.bottom, source.right - source.left, source.bottom - source.top,
                            dib.data() + bitsOffset, info(), DIB_RGB_COLORS, SRCCOPY);
        }
    }
}

// Clips the strip to destRect and fails when they do not meet. Otherwise it maps the clipped strip
// back to bitmap pixels, rounding to the nearest. For example, destRect 600 wide over a 300-wide
// source gives sx 2, so strip columns 100 to 300 become source columns 50 to 150.
bool GBitmapPrinter::mapBand(RECT& strip, RECT& source) const {
    RECT clipped{};
    if (!::IntersectRect(&clipped, &strip, &destRect)) return false;
    strip = clipped;
    const double sx = static_cast<double>(destRect.right - destRect.left) / (source.right - source.left);
    const double sy = static_cast<double>(destRect.bottom - destRect.top) / (source.bottom - source.top);
    RECT mapped{};
    mapped.left = static_cast<LONG>((strip.left - destRect.left) / sx + 0.5);
    mapped.right = mapped.left + static_cast<LONG>((strip.right - strip.left) / sx + 0.5);
    mapped.top = static_cast<LONG>((strip.top - destRect.top) / sy + 0.5);
    mapped.bottom = mapped.top + static_cast<LONG>((strip.bottom - strip.top) / sy + 0.5);
    source = mapped;
    return true;
}

// A non-null bmBits marks a DIB section, whose bits are copied as they are; any other bitmap is
// converted. If GetObjectA fails, the earlier copy stays.
void GBitmapPrinter::setBitmap(HBITMAP bitmap, HPALETTE palette) {
    BITMAP description{};
    if (::GetObjectA(bitmap, sizeof description, &description) != sizeof description) return;
    if (description.bmBits)
        loadFromDibSection(bitmap);
    else
        loadFromDdb(bitmap, palette);
}

// The copy is always 24 bits with no color table, so the bits start right after the header. If
// allocation fails, dib is left empty and printing does nothing.
void GBitmapPrinter::loadFromDdb(HBITMAP bitmap, HPALETTE palette) {
    BITMAP description{};
    if (::GetObjectA(bitmap, sizeof description, &description) != sizeof description) return;
    const std::size_t rows = rowBytes(description.bmWidth, 24) * static_cast<std::size_t>(description.bmHeight);
    dib.clear();
    try {
        dib.assign(sizeof(BITMAPINFOHEADER) + rows, 0);
    } catch (const std::bad_alloc&) {
        dib = {};
        return;
    }
    bitsOffset = sizeof(BITMAPINFOHEADER);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = description.bmWidth;
    header->biHeight = description.bmHeight;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    ScreenDC screen;
    // The palette is selected into the screen context so that GetDIBits turns palette indices into
    // colors. The earlier palette is put back afterwards.
    HPALETTE previous = palette ? ::SelectPalette(screen.get(), palette, TRUE) : nullptr;
    if (palette) ::RealizePalette(screen.get());
    ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(description.bmHeight), dib.data() + bitsOffset,
                reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    if (previous) ::SelectPalette(screen.get(), previous, TRUE);
}

void GBitmapPrinter::loadFromDibSection(HBITMAP bitmap) {
    DIBSECTION section{};
    if (::GetObjectA(bitmap, sizeof section, &section) != sizeof section) return;
    const BITMAPINFOHEADER& header = section.dsBmih;
    if (header.biCompression != BI_RGB) {
        loadFromDdb(bitmap, nullptr);
        return;
    }
    // A negative height marks top-down rows; the header keeps its sign, and only the byte count
    // uses the magnitude.
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const std::size_t rows = rowBytes(header.biWidth, header.biBitCount) * static_cast<std::size_t>(height);
    // biClrUsed wins; otherwise depths up to 8 bits get the full table. For example, 8 bits gives
    // 256 entries, so the bits start at 40 + 1024 bytes.
    const std::size_t entries = header.biClrUsed        ? header.biClrUsed
                                : header.biBitCount <= 8 ? (std::size_t{1} << header.biBitCount)
                                                         : 0;
    dib.clear();
    try {
        dib.assign(sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD) + rows, 0);
    } catch (const std::bad_alloc&) {
        dib = {};
        return;
    }
    std::memcpy(dib.data(), &header, sizeof header);
    bitsOffset = sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD);
    if (entries) {
        // The color table can only be read through a context that has the bitmap selected.
        win32::MemoryDC memory(nullptr);
        win32::Selection selected(memory.get(), bitmap);
        ::GetDIBColorTable(memory.get(), 0, static_cast<UINT>(entries),
                           reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER)));
    }
    // rows uses the same 32-bit padding that the section's own storage has.
    std::memcpy(dib.data() + bitsOffset, section.dsBm.bmBits, rows);
}

}  // namespace kestrun
