// Where a window's close box is on the screen.
#pragma once

#include <windows.h>

#include <string>

namespace uihelper {

// The centre of the caption's close box, in screen coordinates, as the window itself reports
// through its hit test (HTCLOSE). False, with `error` set, when no point of the caption is the
// close box (no caption, no system menu, or the window does not answer).
bool findCloseBox(HWND hwnd, POINT& centre, std::string& error);

}  // namespace uihelper
