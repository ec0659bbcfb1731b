/*
 * Captures a window's pixels into an RgbImage: captureWindow measures the client area or whole
 * window, gets a device context from the screen or the window, blits into a 32-bit DIB held by
 * Canvas and converts that to three-byte RGB. ScopedDc and Canvas free their GDI objects on every
 * return path. hasPendingPaint checks the window and its descendants for regions not yet painted,
 * and writeWholeFile saves encoded bytes.
 */
#include "screenshot.h"

#include "process.h"
#include "win_handle.h"
#include "win_text.h"
#include "window_list.h"

namespace uihelper {

namespace {

// Largest side captured; bigger windows are refused rather than filling memory.
constexpr LONG kMaxSide = 16384;

// A device context released on scope exit, whichever way it was obtained.
class ScopedDc {
public:
    // hwnd is the window the DC was taken from, or null for the screen DC, as ReleaseDC needs.
    ScopedDc(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
    ~ScopedDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    ScopedDc(const ScopedDc&) = delete;
    ScopedDc& operator=(const ScopedDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// A 32-bit top-down DIB selected into a memory DC.
class Canvas {
public:
    Canvas(HDC like, LONG width, LONG height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so rows come in the same order as RgbImage's.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(like);
        bitmap_ = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // The bitmap is selected only when both objects exist; old_ stays null otherwise, which
        // ready() reports.
        if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        // The previous object goes back into the DC before the bitmap is deleted, since a bitmap
        // still selected into a DC cannot be deleted.
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ready() const { return old_ != nullptr && bits_ != nullptr; }
    HDC dc() const { return dc_; }

    void copyTo(RgbImage& image) const {
        // Pending GDI drawing is flushed so the DIB's memory holds the finished blit before it is
        // read.
        GdiFlush();
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
        const auto* src = static_cast<const std::uint8_t*>(bits_);
        std::uint8_t* dst = image.pixels.data();
        // With four bytes a pixel, DIB rows need no padding, so pixel i starts at 4*i; its bytes
        // B,G,R,X become R,G,B.
        for (size_t i = 0, n = static_cast<size_t>(width_) * static_cast<size_t>(height_); i < n; ++i) {
            dst[3 * i] = src[4 * i + 2];  // the DIB holds blue, green, red, unused
            dst[3 * i + 1] = src[4 * i + 1];
            dst[3 * i + 2] = src[4 * i];
        }
    }

private:
    LONG width_;
    LONG height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// EnumChildWindows callback: sets *param (a bool) and stops at a child with a part to paint.
BOOL CALLBACK noteChildToPaint(HWND child, LPARAM param) {
    if (!GetUpdateRect(child, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
}

}  // namespace

bool captureWindow(HWND hwnd, CaptureArea area, CaptureSource source, RgbImage& image, std::string& error) {
    POINT origin{};
    SIZE size{};
    if (area == CaptureArea::Client) {
        if (!clientGeometry(hwnd, origin, size)) {
            error = "cannot read the window's client area";
            return false;
        }
    } else {
        RECT rect{};
        if (!GetWindowRect(hwnd, &rect)) {
            error = "cannot read the window's rectangle";
            return false;
        }
        origin = POINT{rect.left, rect.top};
        size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
    // The cap bounds the DIB at 16384*16384*4 bytes, 1 GiB; a zero or negative side is refused
    // too.
    if (size.cx <= 0 || size.cy <= 0 || size.cx > kMaxSide || size.cy > kMaxSide) {
        error = "the area to capture is " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
        return false;
    }

    // The source DC: the screen's, or the window's own (whole window or client area).
    HWND dcOwner = source == CaptureSource::WindowDc ? hwnd : nullptr;
    // GetWindowDC covers the whole window including its frame and GetDC only the client area,
    // matching the area chosen.
    HDC sourceDc = source == CaptureSource::WindowDc
                       ? (area == CaptureArea::Window ? GetWindowDC(hwnd) : GetDC(hwnd))
                       : GetDC(nullptr);
    ScopedDc dc(dcOwner, sourceDc);
    if (!dc.get()) {
        error = "cannot get a device context";
        return false;
    }
    Canvas canvas(dc.get(), size.cx, size.cy);
    if (!canvas.ready()) {
        error = "cannot make a bitmap of " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
        return false;
    }
    bool copied = false;
    switch (source) {
    case CaptureSource::Screen:
        // The screen DC is addressed in screen coordinates, so the copy starts at the window's
        // origin.
        copied = BitBlt(canvas.dc(), 0, 0, size.cx, size.cy, dc.get(), origin.x, origin.y, SRCCOPY) != 0;
        break;
    case CaptureSource::WindowDc:
        // The window's own DC starts at its corner, so the copy starts at 0,0.
        copied = BitBlt(canvas.dc(), 0, 0, size.cx, size.cy, dc.get(), 0, 0, SRCCOPY) != 0;
        break;
    }
    if (!copied) {
        error = "copying the pixels failed: " + errorText(GetLastError());
        return false;
    }
    canvas.copyTo(image);
    return true;
}

bool hasPendingPaint(HWND hwnd) {
    if (GetUpdateRect(hwnd, nullptr, FALSE)) return true;
    bool pending = false;
    EnumChildWindows(hwnd, noteChildToPaint, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

bool writeWholeFile(const std::wstring& path, const std::string& bytes, std::string& error) {
    const std::wstring name = hostPath(path);
    // Share mode 0 with CREATE_ALWAYS opens the file exclusively and replaces it if it exists.
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = "cannot create " + narrow(name) + ": " + errorText(GetLastError());
        return false;
    }
    DWORD wrote = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote != bytes.size()) {
        error = "cannot write " + narrow(name) + ": " + errorText(GetLastError());
        return false;
    }
    return true;
}

}  // namespace uihelper
