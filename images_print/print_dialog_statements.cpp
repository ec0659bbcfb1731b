// PRINTDIALOG and DEFAULTPRINTER: the user's choice of printer, pages, copies and collation, and
// the default printer's name.
#include <cstdint>
#include <string>

#include "print_dialog.h"
#include "results.h"
#include "ui_services.h"
#include "window_args.h"

namespace kestrun {

namespace {

// The INT variables of PRINTDIALOG, in argument order.
enum PrintDialogArg { kParentArg = 0, kFromArg, kToArg, kCopiesArg, kCollateArg, kPrintDialogArgs };

// Argument i as an INT variable's value: a value of type INT or UINT (20 otherwise) that a
// variable holds (14 otherwise). False with errorCode set.
bool fetchIntVariable(Kestrun& k, Statement* st, int i, std::int32_t& value) {
    ArgValue arg;
    if (!k.getArg(arg, st, i, TypeInt)) return false;
    if (!arg.variable || !arg.address) {
        k.errorCode = 14;
        return false;
    }
    value = arg.intValue;
    return true;
}

}  // namespace

// PRINTDIALOG parent, from, to, copies, collate: shows the print dialog over parent (a window or
// dialog; anything else: no parent) with the page range from..to and the number of copies the
// variables hold. On OK the variables receive the first and last page (-1 both unless a range
// was chosen), the copies and the collation (1 or 0), and the result is the chosen printer's
// name; cancelled, the variables stay and the name is empty. Any other argument count does
// nothing and reports nothing.
Statement* Kestrun::CmdPrintDialog(Statement* st) {
    if (st->argCount != kPrintDialogArgs) return st;
    win32::WindowObject* parent = fetchWindowObject(*this, st, kParentArg, WantWindowOrDialog);
    if (!parent) errorCode = 0;
    std::int32_t from = 0, to = 0, copies = 0, collate = 0;
    if (!fetchIntVariable(*this, st, kFromArg, from) || !fetchIntVariable(*this, st, kToArg, to) ||
        !fetchIntVariable(*this, st, kCopiesArg, copies) || !fetchIntVariable(*this, st, kCollateArg, collate))
        return nullptr;
    // The fetches may have run program code that closed the parent.
    if (parent && !isLiveObject(parent)) parent = nullptr;

    win32::PrintDialogData data;
    PRINTDLGA& dialog = data.get();
    dialog.Flags = kPrintDialogOptions;
    dialog.nFromPage = dialog.nMinPage = static_cast<WORD>(from);
    dialog.nToPage = dialog.nMaxPage = static_cast<WORD>(to);
    dialog.nCopies = static_cast<WORD>(copies);
    std::string name;
    bool chosen = false;
    win32::UiServices::ensureStarted();
    if (parent) {
        win32::WindowObject::UseGuard inUse(parent);
        dialog.hwndOwner = parent->hwnd();
        chosen = ::PrintDlgA(&dialog) != 0;
    } else {
        chosen = ::PrintDlgA(&dialog) != 0;
    }
    resetFloatingPointUnit();
    if (chosen) {
        const bool range = (dialog.Flags & PD_PAGENUMS) != 0;
        if (!storeIntOutput(*this, st, kFromArg, range ? dialog.nFromPage : -1) ||
            !storeIntOutput(*this, st, kToArg, range ? dialog.nToPage : -1) ||
            !storeIntOutput(*this, st, kCopiesArg, chosenCopies(dialog)) ||
            !storeIntOutput(*this, st, kCollateArg, chosenCollation(dialog) ? 1 : 0))
            return nullptr;
        name = chosenPrinterName(dialog);
    }
    return setStringResult(*this, st, name.data(), name.size());
}

// DEFAULTPRINTER: the default printer's name, found as the print dialog finds it without
// showing itself; empty when there is no printer.
Statement* Kestrun::CmdGetDefaultPrinter(Statement* st) {
    if (st->argCount != 0) return failStatement(*this, 56);
    win32::PrintDialogData data;
    PRINTDLGA& dialog = data.get();
    // No printer context is asked for: only the name is wanted.
    dialog.Flags = (kPrintWindowDialogOptions & ~PD_RETURNDC) | PD_RETURNDEFAULT;
    win32::UiServices::ensureStarted();
    const bool found = ::PrintDlgA(&dialog) != 0;
    resetFloatingPointUnit();
    const std::string name = found ? chosenPrinterName(dialog) : std::string();
    return setStringResult(*this, st, name.data(), name.size());
}

}  // namespace kestrun
