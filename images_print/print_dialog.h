// What the print statements share about the platform's print dialog: its options, the name of
// the printer it chose, and the clean-up after it.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "printer_handles.h"

namespace kestrun {

// The dialog of PRINTWINDOW (and DEFAULTPRINTER's search for the default printer): a printer
// context comes back; no selection and no page numbers; copies and collation are kept in the
// device mode; printing to a file is not offered.
constexpr DWORD kPrintWindowDialogOptions =
    PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;
// The dialog of PRINTDIALOG: the same, with page numbers offered.
constexpr DWORD kPrintDialogOptions = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;

// The name of the printer the dialog described in its device names: the port when it is a
// network path (starts with a backslash), otherwise the device. Empty without device names.
std::string chosenPrinterName(const PRINTDLGA& dialog);

// The copies and collation the user chose: from the device mode when the dialog kept them there,
// otherwise from the dialog's own fields.
int chosenCopies(const PRINTDLGA& dialog);
bool chosenCollation(const PRINTDLGA& dialog);

// Puts the floating-point unit back in its initial state: the dialog's code (its drivers) may
// leave other control settings behind, which would change the program's arithmetic.
void resetFloatingPointUnit();

}  // namespace kestrun
