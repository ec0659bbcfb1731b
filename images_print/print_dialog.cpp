// The print dialog's results.
#include "print_dialog.h"

#include <float.h>

namespace kestrun {

namespace {

// The device mode the dialog handed back, locked while the owner lives; get() is null when there
// is none.
class LockedDevMode {
public:
    explicit LockedDevMode(HGLOBAL block)
        : block_(block), mode_(block ? static_cast<const DEVMODEA*>(::GlobalLock(block)) : nullptr) {}
    ~LockedDevMode() {
        if (mode_) ::GlobalUnlock(block_);
    }
    LockedDevMode(const LockedDevMode&) = delete;
    LockedDevMode& operator=(const LockedDevMode&) = delete;
    const DEVMODEA* get() const { return mode_; }

private:
    HGLOBAL block_;
    const DEVMODEA* mode_;
};

// A text at offset of the device names block, bounded by the block's size; empty when the
// offset lies outside it.
std::string namesText(const char* names, SIZE_T size, WORD offset) {
    if (offset >= size) return {};
    const char* text = names + offset;
    SIZE_T length = 0;
    while (offset + length < size && text[length]) ++length;
    return std::string(text, length);
}

}  // namespace

std::string chosenPrinterName(const PRINTDLGA& dialog) {
    if (!dialog.hDevNames) return {};
    const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(dialog.hDevNames));
    if (!names) return {};
    const SIZE_T size = ::GlobalSize(dialog.hDevNames);
    const char* base = reinterpret_cast<const char*>(names);
    const std::string port = size >= sizeof(DEVNAMES) ? namesText(base, size, names->wOutputOffset) : std::string();
    const std::string device = size >= sizeof(DEVNAMES) ? namesText(base, size, names->wDeviceOffset) : std::string();
    ::GlobalUnlock(dialog.hDevNames);
    return !port.empty() && port[0] == '\\' ? port : device;
}

int chosenCopies(const PRINTDLGA& dialog) {
    if (dialog.Flags & PD_USEDEVMODECOPIESANDCOLLATE) {
        LockedDevMode mode(dialog.hDevMode);
        if (mode.get() && (mode.get()->dmFields & DM_COPIES)) return mode.get()->dmCopies;
    }
    return dialog.nCopies;
}

bool chosenCollation(const PRINTDLGA& dialog) {
    if (dialog.Flags & PD_USEDEVMODECOPIESANDCOLLATE) {
        LockedDevMode mode(dialog.hDevMode);
        if (mode.get() && (mode.get()->dmFields & DM_COLLATE)) return mode.get()->dmCollate == DMCOLLATE_TRUE;
    }
    return (dialog.Flags & PD_COLLATE) != 0;
}

void resetFloatingPointUnit() { _fpreset(); }

}  // namespace kestrun
