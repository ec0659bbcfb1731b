// Images of image buttons and image statics, named by the control's text.
#pragma once
#include <windows.h>

namespace kestrun {

// The longest image name a control's text gives (the rest of a longer text is not part of it).
constexpr int kImageNameLength = 259;

// Loads the bitmap (as a DIB section) that text names: a text with ':' is a file path; a text
// starting with a decimal digit is the id of a bitmap resource of the executable (its numeric
// value with automatic base, low 16 bits); any other text is a resource name, and failing that a
// file path. Null when nothing loaded; the caller owns the bitmap.
HBITMAP loadImageFromText(const char* text);

// The bitmap a control's window text names (at most kImageNameLength characters), as above.
HBITMAP loadImageFromWindowText(HWND window);

}  // namespace kestrun
