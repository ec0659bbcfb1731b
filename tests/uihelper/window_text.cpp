/*
 * Reads a window's class name and text as byte strings, cutting text at kMaxTextLength.
 * windowTitle asks the system directly. controlText asks the window itself, with a timeout on each
 * message, and falls back to windowTitle when a message fails or times out.
 */
#include "window_text.h"

#include "time_scale.h"

#include <algorithm>

namespace uihelper {

namespace {

// Longest text read; longer texts are cut there.
constexpr size_t kMaxTextLength = 64 * 1024;
// How long a busy window may take to answer a text request.

}  // namespace

std::string windowClass(HWND hwnd) {
    char buf[256];
    // Class names longer than 255 characters come back cut to fit the buffer.
    const int len = GetClassNameA(hwnd, buf, sizeof buf);
    return len > 0 ? std::string(buf, static_cast<size_t>(len)) : std::string();
}

std::string windowTitle(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0) return {};
    // One extra byte holds the terminator that GetWindowTextA always writes.
    std::string buf(std::min<size_t>(static_cast<size_t>(length), kMaxTextLength) + 1, '\0');
    const int got = GetWindowTextA(hwnd, buf.data(), static_cast<int>(buf.size()));
    // The text may have changed since its length was read, so the count copied, clamped below the
    // terminator, sets the final size.
    buf.resize(got > 0 ? std::min<size_t>(static_cast<size_t>(got), buf.size() - 1) : 0);
    return buf;
}

std::string controlText(HWND hwnd) {
    const UINT flags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG returns at once from a hung window instead of waiting out the timeout.
    if (SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, flags, answerTimeoutMs(), &length)) {
        std::string buf(std::min<size_t>(length, kMaxTextLength) + 1, '\0');
        DWORD_PTR copied = 0;
        if (SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                                flags, answerTimeoutMs(), &copied)) {
            // WM_GETTEXT reports the characters copied without the terminator.
            buf.resize(std::min<size_t>(copied, buf.size() - 1));
            return buf;
        }
    }
    return windowTitle(hwnd);
}

}  // namespace uihelper
