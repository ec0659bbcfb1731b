#include "input.h"

#include "win_text.h"
#include "window_text.h"

namespace uihelper {

namespace {

constexpr DWORD kForegroundWaitMs = 2000;
constexpr DWORD kPollMs = 20;
constexpr DWORD kPointerWaitMs = 2000;
constexpr DWORD kPointerSettleMs = 100;

bool send(std::vector<INPUT>& inputs, std::string& error) {
    if (inputs.empty()) return true;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) {
        error = "SendInput sent " + std::to_string(sent) + " of " + std::to_string(inputs.size()) +
                " events: " + errorText(GetLastError());
        return false;
    }
    return true;
}

INPUT keyEvent(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

INPUT unicodeEvent(wchar_t c, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

INPUT mouseButtonEvent(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    return in;
}

void addChord(std::vector<INPUT>& inputs, const std::vector<WORD>& modifiers, WORD key) {
    for (WORD m : modifiers) inputs.push_back(keyEvent(m, false));
    inputs.push_back(keyEvent(key, false));
    inputs.push_back(keyEvent(key, true));
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) inputs.push_back(keyEvent(*m, true));
}

// The normalised absolute coordinate (0..65535 across the primary screen) that lands on pixel p.
LONG normalised(LONG p, int screenSize) {
    return static_cast<LONG>((static_cast<long long>(p) * 65536 + screenSize - 1) / screenSize);
}

}  // namespace

bool bringToFront(HWND hwnd, std::string& error) {
    // A menu that is open is above every window already and never becomes the foreground window:
    // its owner is, while the menu's loop runs.
    if (windowClass(hwnd) == "#32768") return true;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    const ULONGLONG until = GetTickCount64() + kForegroundWaitMs;
    do {
        if (GetForegroundWindow() == hwnd) return true;
        // Another process's window may only come forward while this thread shares the input of
        // the current foreground thread.
        const HWND front = GetForegroundWindow();
        const DWORD frontThread = front ? GetWindowThreadProcessId(front, nullptr) : 0;
        const DWORD self = GetCurrentThreadId();
        const bool attached = frontThread && frontThread != self && AttachThreadInput(self, frontThread, TRUE);
        SetForegroundWindow(hwnd);
        BringWindowToTop(hwnd);
        if (attached) AttachThreadInput(self, frontThread, FALSE);
        Sleep(kPollMs);
    } while (GetTickCount64() < until);
    if (GetForegroundWindow() == hwnd) return true;
    error = "the window did not come to the front";
    return false;
}

bool windowShowsAt(HWND hwnd, POINT screen) {
    const HWND under = WindowFromPoint(screen);
    return under == hwnd || IsChild(hwnd, under);
}

bool movePointer(HWND hwnd, POINT screen, std::string& error) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = normalised(screen.x, GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = normalised(screen.y, GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    std::vector<INPUT> inputs{move};
    if (!send(inputs, error)) return false;
    // The move reaches the display and the other process's view of the pointer a little later:
    // wait until the pointer is there, then let it settle, so the press that follows lands on the
    // point and not where the pointer was before.
    POINT at{};
    const ULONGLONG until = GetTickCount64() + kPointerWaitMs;
    for (;;) {
        GetCursorPos(&at);
        if ((at.x == screen.x && at.y == screen.y) || GetTickCount64() >= until) break;
        Sleep(kPollMs);
    }
    Sleep(kPointerSettleMs);
    if (at.x != screen.x || at.y != screen.y) {
        error = "the pointer went to " + std::to_string(at.x) + "," + std::to_string(at.y) + " instead of " +
                std::to_string(screen.x) + "," + std::to_string(screen.y);
        return false;
    }
    if (!windowShowsAt(hwnd, screen)) {
        const HWND under = WindowFromPoint(screen);
        error = "another window covers the point " + std::to_string(screen.x) + "," + std::to_string(screen.y) +
                (under ? " (a window of class " + windowClass(under) + ")" : " (no window)");
        return false;
    }
    return true;
}

bool clickAtPointer(MouseAction action, std::string& error) {
    const bool right = action == MouseAction::RightClick;
    const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    std::vector<INPUT> inputs{mouseButtonEvent(down), mouseButtonEvent(up)};
    if (action == MouseAction::DoubleClick) {
        inputs.push_back(mouseButtonEvent(down));
        inputs.push_back(mouseButtonEvent(up));
    }
    return send(inputs, error);
}

bool pressChords(const std::vector<KeyChord>& chords, std::string& error) {
    std::vector<INPUT> inputs;
    for (const KeyChord& chord : chords) addChord(inputs, chord.modifiers, chord.key);
    return send(inputs, error);
}

bool typeText(const std::wstring& text, std::string& error) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        if (c == L'\n') {
            addChord(inputs, {}, VK_RETURN);
            continue;
        }
        const SHORT scan = VkKeyScanW(c);
        const BYTE shiftState = HIBYTE(scan);
        // A key of this layout, with no modifier or with Shift alone; anything else (Ctrl, Alt,
        // dead keys) would do more than type the character.
        if (scan != -1 && (shiftState & ~1) == 0) {
            std::vector<WORD> modifiers;
            if (shiftState & 1) modifiers.push_back(VK_SHIFT);
            addChord(inputs, modifiers, LOBYTE(scan));
        } else {
            inputs.push_back(unicodeEvent(c, false));
            inputs.push_back(unicodeEvent(c, true));
        }
    }
    return send(inputs, error);
}

}  // namespace uihelper
