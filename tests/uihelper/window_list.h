// Listing a program's windows, top-level and child, with their places on the screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uihelper {

struct ListedWindow {
    int depth = 0;  // 0 for a top-level window, 1 for its children, ...
    std::string className;
    std::string title;  // the window text
    int controlId = 0;  // children only
    bool visible = false;
    RECT rect{};          // the whole window, screen coordinates
    POINT clientOrigin{};  // the client area's top-left corner, screen coordinates
    SIZE clientSize{};
};

// The visible windows of `topLevel` (in that order), each followed by its descendants depth
// first, in the system's z-order of siblings.
std::vector<ListedWindow> listWindows(const std::vector<HWND>& topLevel);

// The client area's top-left corner on the screen and the client area's size.
bool clientGeometry(HWND hwnd, POINT& origin, SIZE& size);

}  // namespace uihelper
