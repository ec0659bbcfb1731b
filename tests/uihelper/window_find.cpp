/*
 * Matches windows against a WindowSelector by title and class, picks the first visible matching
 * candidate, and describes selectors for messages.
 */
#include "window_find.h"

#include "window_text.h"

namespace uihelper {

namespace {

// Partial means substring, so an empty wanted text fits any actual text when partial.
bool textFits(const std::string& actual, const std::string& wanted, bool partial) {
    return partial ? actual.find(wanted) != std::string::npos : actual == wanted;
}

}  // namespace

bool selectorMatches(const WindowSelector& selector, HWND hwnd) {
    // An unset title or class sets no condition; each set one must fit.
    if (selector.title && !textFits(windowTitle(hwnd), *selector.title, selector.titlePartial)) return false;
    if (selector.className && !textFits(windowClass(hwnd), *selector.className, selector.classPartial))
        return false;
    return true;
}

HWND findVisibleWindow(const std::vector<HWND>& candidates, const WindowSelector& selector) {
    for (HWND hwnd : candidates) {
        // The caller's candidate order decides which of several fitting windows is returned.
        if (IsWindowVisible(hwnd) && selectorMatches(selector, hwnd)) return hwnd;
    }
    return nullptr;
}

std::string describeSelector(const WindowSelector& selector) {
    std::string out;
    if (selector.title) out += std::string(selector.titlePartial ? "title~=" : "title=") + *selector.title;
    if (selector.className) {
        if (!out.empty()) out += ' ';
        out += std::string(selector.classPartial ? "class~=" : "class=") + *selector.className;
    }
    // A selector with neither field set fits every window, so it is described as the current one.
    return out.empty() ? "the current window" : out;
}

}  // namespace uihelper
