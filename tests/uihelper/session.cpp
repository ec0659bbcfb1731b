/*
 * Drives one run: pump records new windows and answers their message boxes, then waits for the
 * child within the deadline set at construction; stop ends it early. ended_ makes both return at
 * once after the program is gone.
 */
#include "session.h"

namespace uihelper {

Session::Session(ChildProcess& child, const PressChoice& press, Report& report, DWORD timeoutMs)
    : child_(child), press_(press), report_(report), watcher_(child.pid()),
      deadline_(GetTickCount64() + timeoutMs) {}

void Session::recordNewWindows() {
    for (const SeenWindow& w : watcher_.poll()) {
        report_.windows.push_back(WindowRecord{w.className, w.title});
        if (!isMessageBox(w.className)) continue;
        const MessageBoxInfo info = readMessageBox(w.hwnd);
        if (!hasMessageBoxButtons(info)) continue;
        BoxRecord box{info.caption, info.text, {}, std::nullopt};
        for (const BoxButton& b : info.buttons) box.buttons.push_back(b.name);
        if (const BoxButton* button = chooseButton(info, press_)) {
            if (pressButton(w.hwnd, *button)) box.pressed = button->name;
        }
        report_.boxes.push_back(std::move(box));
    }
}

bool Session::pump(DWORD ms) {
    if (ended_) return true;
    recordNewWindows();
    const DWORD left = remainingMs();
    // The wait is capped by the time left: ms 100 with 40 left waits 40, after which remainingMs
    // is 0 and the child is killed.
    if (child_.waitExit(ms < left ? ms : left)) {
        ended_ = true;
    } else if (remainingMs() == 0) {
        child_.kill();
        report_.timedOut = true;
        ended_ = true;
    }
    return ended_;
}

void Session::stop() {
    if (ended_) return;
    if (!child_.waitExit(0)) child_.kill();
    ended_ = true;
}

DWORD Session::remainingMs() const {
    const ULONGLONG now = GetTickCount64();
    // Comparing first avoids an unsigned wrap once the deadline has passed.
    return now >= deadline_ ? 0 : static_cast<DWORD>(deadline_ - now);
}

}  // namespace uihelper
