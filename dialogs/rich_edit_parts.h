// The rich-edit sub-commands that are more than one message, each in the file of its kind:
// text and selection (rich_edit_commands.cpp), formatting (rich_edit_formatting.cpp), layout
// (rich_edit_layout.cpp), streaming through variables (rich_edit_streaming.cpp) and printing
// (rich_edit_printing.cpp). Each takes the statement and control as the class's sub-commands do
// (control_command.h) and returns st, or null with errorCode set.
#pragma once
#include <windows.h>

#include "control_command.h"

namespace kestrun {

// Character formats: face a3, size a4 in points, bold a5, style flags a6 (italic 0x1, underline
// 0x10, strike-out 0x20, character set in bits 16 to 23), as the default format or the
// selection's.
Statement* setCharacterFormat(Kestrun& k, Statement* st, HWND control, bool selection);
// Text colour a3 as the default or the selection's (never the automatic colour).
Statement* setTextColour(Kestrun& k, Statement* st, HWND control, bool selection);
// Alignment of the selected paragraphs: the low 16 bits of a3 (1 left, 2 right, 3 centre).
Statement* setParagraphAlignment(Kestrun& k, Statement* st, HWND control);
// Baseline offset a3 of the selection, in twips (positive raises the text).
Statement* setBaselineOffset(Kestrun& k, Statement* st, HWND control);

// Left margin a3 and right margin a4 in pixels (low 16 bits of each).
Statement* setMargins(Kestrun& k, Statement* st, HWND control);
// Formatting rectangle a3 wide and a4 high, its left and top kept.
Statement* setFormattingSize(Kestrun& k, Statement* st, HWND control);
// Line wrapping a3: 0 at the window edge, 1 none, any other value at that width in twips.
Statement* setLineWrapping(Kestrun& k, Statement* st, HWND control);

// Saves the contents into (saving) or loads them from the STRING or FILE variable a3, as text
// when a4 is 0 and as rich text otherwise. INT result: 0 when every byte went across.
Statement* streamThroughVariable(Kestrun& k, Statement* st, HWND control, bool saving);

// Prints the whole text on the printer the user picks, with margin a3 in twips (770 when a3 is
// missing or cannot be evaluated).
Statement* printRichText(Kestrun& k, Statement* st, HWND control);

}  // namespace kestrun
