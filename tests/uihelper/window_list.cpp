#include "window_list.h"

#include "window_text.h"

namespace uihelper {

namespace {

// Deepest nesting and most windows listed, against windows that change while they are walked.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxWindows = 4096;

void addWindow(HWND hwnd, int depth, std::vector<ListedWindow>& out) {
    if (out.size() >= kMaxWindows) return;
    ListedWindow w;
    w.depth = depth;
    w.className = windowClass(hwnd);
    // A control keeps its text itself (an edit box, for one): ask it. A top-level window is read
    // without waiting on its thread.
    w.title = depth == 0 ? windowTitle(hwnd) : controlText(hwnd);
    w.controlId = depth == 0 ? 0 : GetDlgCtrlID(hwnd);
    w.visible = IsWindowVisible(hwnd) != 0;
    GetWindowRect(hwnd, &w.rect);
    clientGeometry(hwnd, w.clientOrigin, w.clientSize);
    out.push_back(std::move(w));
    if (depth >= kMaxDepth) return;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child && out.size() < kMaxWindows;
         child = GetWindow(child, GW_HWNDNEXT))
        addWindow(child, depth + 1, out);
}

}  // namespace

bool clientGeometry(HWND hwnd, POINT& origin, SIZE& size) {
    RECT client{};
    origin = POINT{0, 0};
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) return false;
    size = SIZE{client.right - client.left, client.bottom - client.top};
    return true;
}

std::vector<ListedWindow> listWindows(const std::vector<HWND>& topLevel) {
    std::vector<ListedWindow> out;
    for (HWND hwnd : topLevel) {
        if (IsWindowVisible(hwnd)) addWindow(hwnd, 0, out);
    }
    return out;
}

}  // namespace uihelper
