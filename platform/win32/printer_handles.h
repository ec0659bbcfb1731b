// Owners of what printing makes: a printer's device context, an open printer, and the settings
// blocks the print dialog hands back. Each is released exactly once, when its owner goes.
#pragma once
#include <windows.h>

#include <utility>

namespace kestrun::win32 {

// A device context made for a printer (by the print dialog or CreateDC): DeleteDC when the owner
// goes.
class OwnedDC {
public:
    OwnedDC() = default;
    explicit OwnedDC(HDC dc) : dc_(dc) {}
    ~OwnedDC() { reset(); }
    OwnedDC(const OwnedDC&) = delete;
    OwnedDC& operator=(const OwnedDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void reset(HDC dc = nullptr) {
        if (dc_ && dc_ != dc) ::DeleteDC(dc_);
        dc_ = dc;
    }

private:
    HDC dc_ = nullptr;
};

// A printer opened by name (OpenPrinter): ClosePrinter when the owner goes, unless given up.
class OwnedPrinter {
public:
    OwnedPrinter() = default;
    explicit OwnedPrinter(HANDLE printer) : printer_(printer) {}
    ~OwnedPrinter() {
        if (printer_) ::ClosePrinter(printer_);
    }
    OwnedPrinter(const OwnedPrinter&) = delete;
    OwnedPrinter& operator=(const OwnedPrinter&) = delete;
    OwnedPrinter(OwnedPrinter&& other) noexcept : printer_(other.release()) {}
    HANDLE get() const { return printer_; }
    explicit operator bool() const { return printer_ != nullptr; }
    HANDLE release() { return std::exchange(printer_, nullptr); }

private:
    HANDLE printer_ = nullptr;
};

// The print dialog's description and the blocks it allocates: the device mode and the device
// names (GlobalFree when the owner goes) and the printer context it may return (DeleteDC), so
// that every way out of a print statement releases them.
class PrintDialogData {
public:
    PrintDialogData() {
        dialog_.lStructSize = sizeof dialog_;
    }
    ~PrintDialogData() {
        if (dialog_.hDevMode) ::GlobalFree(dialog_.hDevMode);
        if (dialog_.hDevNames) ::GlobalFree(dialog_.hDevNames);
        if (dialog_.hDC) ::DeleteDC(dialog_.hDC);
    }
    PrintDialogData(const PrintDialogData&) = delete;
    PrintDialogData& operator=(const PrintDialogData&) = delete;
    PRINTDLGA& get() { return dialog_; }
    const PRINTDLGA& get() const { return dialog_; }
    // Takes the returned printer context over: the caller deletes it.
    HDC takeContext() { return std::exchange(dialog_.hDC, nullptr); }

private:
    PRINTDLGA dialog_{};
};

}  // namespace kestrun::win32
