// Finding a program's windows by title and class.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "step.h"

namespace uihelper {

// True when the window's title and class fit the selector (an empty selector fits every window).
bool selectorMatches(const WindowSelector& selector, HWND hwnd);

// The first visible window of `candidates` that fits the selector; nullptr when none does.
HWND findVisibleWindow(const std::vector<HWND>& candidates, const WindowSelector& selector);

// "title=X class~=Y", for messages.
std::string describeSelector(const WindowSelector& selector);

}  // namespace uihelper
