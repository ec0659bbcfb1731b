// Printing a rich-edit box's whole text on the printer the user picks.
#include "rich_edit_printing.h"

#include <windows.h>
#include <commdlg.h>
#include <richedit.h>

#include <cfloat>

#include "rich_edit_parts.h"
#include "text_control_support.h"

namespace kestrun {

namespace {

constexpr std::int32_t kDefaultMargin = 770;
// The print dialog's options: no selection choice, copies through the printer's settings, no
// printing to a file; a device context for the chosen printer comes back.
constexpr DWORD kPrintDialogFlags = PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE | PD_RETURNDC;

// What the print dialog hands back: the printer's context and its settings, all released when
// the owner goes.
class PrinterChoice {
public:
    PrinterChoice() = default;
    ~PrinterChoice() {
        if (dialog_.hDC) ::DeleteDC(dialog_.hDC);
        if (dialog_.hDevMode) ::GlobalFree(dialog_.hDevMode);
        if (dialog_.hDevNames) ::GlobalFree(dialog_.hDevNames);
    }
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;

    // Shows the print dialog owned by owner; true when the user chose a printer and its context
    // was made.
    bool ask(HWND owner) {
        dialog_.lStructSize = sizeof dialog_;
        dialog_.hwndOwner = owner;
        dialog_.Flags = kPrintDialogFlags;
        dialog_.nFromPage = dialog_.nToPage = 1;
        dialog_.nMinPage = dialog_.nMaxPage = 1;
        dialog_.nCopies = 1;
        return ::PrintDlgA(&dialog_) && dialog_.hDC;
    }
    HDC context() const { return dialog_.hDC; }

private:
    PRINTDLGA dialog_{};
};

// The pages of one printer job.
class PrinterPages : public PageSink {
public:
    explicit PrinterPages(HDC printer) : printer_(printer) {}
    bool startPage() override { return ::StartPage(printer_) > 0; }
    bool endPage() override { return ::EndPage(printer_) > 0; }

private:
    HDC printer_;
};

}  // namespace

int pageTwips(int pixels, int pixelsPerInch) {
    if (pixelsPerInch <= 0 || pixels <= 0) return 0;
    return pixels / pixelsPerInch * 1440;
}

int renderAllPages(HWND control, HDC device, int margin, PageSink& pages) {
    ControlInUse use(control);
    FORMATRANGE range{};
    range.hdc = range.hdcTarget = device;
    const int width = pageTwips(::GetDeviceCaps(device, HORZRES), ::GetDeviceCaps(device, LOGPIXELSX));
    const int height = pageTwips(::GetDeviceCaps(device, VERTRES), ::GetDeviceCaps(device, LOGPIXELSY));
    ::SetMapMode(device, MM_TEXT);
    range.rcPage = {0, 0, width, height};
    range.rc = {margin, margin, width - margin, height - margin};
    range.chrg.cpMin = 0;
    range.chrg.cpMax = -1;
    const LONG length = static_cast<LONG>(use.send(WM_GETTEXTLENGTH, 0, 0));
    int rendered = 0;
    for (;;) {
        if (!use.alive() || !pages.startPage()) break;
        // The rectangle is the printing area again for every page (the control writes the
        // area it used into it).
        range.rc = {margin, margin, width - margin, height - margin};
        const LONG next = static_cast<LONG>(use.send(EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
        ++rendered;
        if (!pages.endPage()) break;
        if (next >= length || next <= range.chrg.cpMin) break;
        range.chrg.cpMin = next;
        range.chrg.cpMax = -1;
    }
    use.send(EM_FORMATRANGE, FALSE, 0);
    return rendered;
}

Statement* printRichText(Kestrun& k, Statement* st, HWND control) {
    std::int32_t margin = kDefaultMargin;
    if (!subInt(k, st, 3, margin)) {
        k.errorCode = 0;
        margin = kDefaultMargin;
    }
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    PrinterChoice printer;
    // The dialog runs its own message loop: the program's handlers may close the control.
    if (!printer.ask(::GetParent(control)) || !use.alive()) return st;
    // Printer drivers may leave the floating-point unit altered.
    ::_fpreset();
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = "(Untitled)";
    if (::StartDocA(printer.context(), &document) <= 0) return st;
    PrinterPages pages(printer.context());
    renderAllPages(control, printer.context(), margin, pages);
    ::EndDoc(printer.context());
    return st;
}

}  // namespace kestrun
