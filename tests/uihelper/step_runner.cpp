/*
 * Carries out a script of steps against the running program through a shared Session. runAll
 * numbers each step from 1 and passes it to run, which dispatches on its kind to one handler and
 * returns an Outcome that runAll stores in the session's report. Handlers that act on a window
 * resolve it with target, which prefers the step's selector and otherwise uses current_, set by
 * the last successful wait-window. Waits poll in kPollMs slices through session_.pump so the
 * session keeps working meanwhile. lastClickTick_ is written by mouse and close and read by mouse
 * to keep clicks from separate steps apart.
 */
#include "step_runner.h"

#include "close_box.h"
#include "input.h"
#include "screenshot.h"
#include "time_scale.h"
#include "window_find.h"
#include "window_list.h"

namespace uihelper {

namespace {

// The slice each pump call may wait while polling, so sleeps and waits check their condition about
// this often.
constexpr DWORD kPollMs = 20;
// The pause settle adds after its message round trip; unlike the answer time-outs it is not
// scaled.
constexpr DWORD kSettleMs = 100;
// How long a busy window may take before it answers again, and how long each try waits.
constexpr DWORD kBusyWaitMs = 30000;
constexpr DWORD kAnswerTryMs = 250;
// Shared failure text for screenshot and close when waitUntilAnswering gives up.
constexpr const char* kNotAnswering = "the window does not answer (its program is busy or hung)";
// How long a screenshot waits for the window to paint, and how it waits for a steady picture.
constexpr DWORD kPaintWaitMs = 3000;
// With a 100 ms gap, 20 attempts bound the steady-picture loop to about 2 s of pumping plus
// capture time.
constexpr int kSteadyAttempts = 20;
constexpr DWORD kSteadyGapMs = 100;

std::string pointText(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

// Indexes are 1-based and every step gets a record, so the report always holds one entry per step;
// after a failure later steps keep Result::Skipped with an empty detail.
bool StepRunner::runAll(const std::vector<Step>& steps) {
    bool failed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        StepRecord record{index, steps[i].text, StepRecord::Result::Skipped, {}};
        if (!failed) {
            Outcome outcome = run(steps[i], index);
            record.result = outcome.ok ? StepRecord::Result::Ok : StepRecord::Result::Failed;
            record.detail = std::move(outcome.detail);
            if (!outcome.ok) {
                failed = true;
                // The session is stopped at the first failure; the remaining iterations only
                // record.
                session_.stop();
            }
        }
        session_.report().steps.push_back(std::move(record));
    }
    return !failed;
}

// pump(0) lets the session catch up without waiting before ended() is checked.
StepRunner::Outcome StepRunner::run(const Step& step, int index) {
    session_.pump(0);
    // WaitExit, WaitGone and Sleep still make sense after the program has ended, so only the other
    // kinds fail early here.
    const bool needsProgram = step.kind != Step::Kind::WaitExit && step.kind != Step::Kind::WaitGone &&
                              step.kind != Step::Kind::Sleep;
    if (session_.ended() && needsProgram) {
        return {false, session_.report().timedOut ? "the run's time-out passed" : "the program has ended"};
    }
    switch (step.kind) {
    case Step::Kind::WaitWindow: return waitWindow(step);
    case Step::Kind::WaitGone: return waitGone(step);
    case Step::Kind::WaitExit: return waitExit(step);
    case Step::Kind::List: return list(index);
    case Step::Kind::Screenshot: return screenshot(step);
    case Step::Kind::Mouse: return mouse(step);
    case Step::Kind::Keys:
    case Step::Kind::Type: return keys(step);
    case Step::Kind::Close: return close(step);
    case Step::Kind::Move: return move(step);
    case Step::Kind::Sleep: {
        // The sleep is not scaled and ends early if the program ends; each pump waits at most the
        // time left, e.g. 45 ms left pumps 20, 20, then 5.
        const ULONGLONG until = GetTickCount64() + step.sleepMs;
        while (!session_.ended() && GetTickCount64() < until) {
            const ULONGLONG left = until - GetTickCount64();
            session_.pump(left < kPollMs ? static_cast<DWORD>(left) : kPollMs);
        }
        // Stopping early because the program exited still counts as success; only the run's
        // time-out fails.
        if (session_.report().timedOut) return {false, "the run's time-out passed"};
        return {true, {}};
    }
    }
    return {false, "unknown step"};
}

// A selector is searched afresh each time and leaves current_ unchanged; without one, current_
// must still exist and be visible, and the error text tells which case failed.
HWND StepRunner::target(const Step& step, std::string& error) {
    if (!step.window.empty()) {
        HWND hwnd = findVisibleWindow(session_.topLevelWindows(), step.window);
        if (!hwnd) error = "no visible window with " + describeSelector(step.window);
        return hwnd;
    }
    if (current_ && IsWindow(current_) && IsWindowVisible(current_)) return current_;
    error = current_ ? "the current window is gone" : "no current window (wait-window first, or give title= or class=)";
    return nullptr;
}

// done is tested before the end and time-out checks, so a condition already true succeeds even
// after the program ended; without timeoutMs the wait lasts until done or the session ends, and
// timeoutMs is not scaled.
template <typename Done>
bool StepRunner::waitFor(const Step& step, Done done) {
    const ULONGLONG started = GetTickCount64();
    for (;;) {
        if (done()) return true;
        if (session_.ended()) return false;
        if (step.timeoutMs && GetTickCount64() - started >= *step.timeoutMs) return false;
        session_.pump(kPollMs);
    }
}

// The round trip uses SMTO_ABORTIFHUNG and the scaled answer time-out, so a hung program delays
// settle by at most that long; the result is ignored.
void StepRunner::settle(HWND hwnd) {
    // The input is in the program's queue; a message round trip and a pause let it be read.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, answerTimeoutMs(), &ignored);
    session_.pump(kSettleMs);
}

// Each try waits kAnswerTryMs, then pumps so the session keeps working; at scale 1 the whole wait
// is up to 30000 ms, at scale 3 up to 90000 ms.
bool StepRunner::waitUntilAnswering(HWND hwnd) {
    const ULONGLONG deadline = GetTickCount64() + scaledMs(kBusyWaitMs);
    for (;;) {
        DWORD_PTR ignored = 0;
        if (SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerTryMs, &ignored)) return true;
        if (session_.ended() || !IsWindow(hwnd) || GetTickCount64() >= deadline) return false;
        session_.pump(kPollMs);
    }
}

// Only on success does the found window become current_; on failure current_ is left as it was,
// and the suffix tells whether the run's time-out or the program's end stopped the wait.
StepRunner::Outcome StepRunner::waitWindow(const Step& step) {
    HWND found = nullptr;
    const ULONGLONG started = GetTickCount64();
    const bool ok = waitFor(step, [&] {
        found = findVisibleWindow(session_.topLevelWindows(), step.window);
        return found != nullptr;
    });
    const std::string waited = " after " + std::to_string(GetTickCount64() - started) + " ms";
    if (!ok) {
        return {false, "no window with " + describeSelector(step.window) + waited +
                           (session_.report().timedOut ? " (the run's time-out)"
                            : session_.ended()         ? " (the program ended)"
                                                       : "")};
    }
    current_ = found;
    return {true, "found" + waited};
}

// The program ending counts as the window being gone, but the run's time-out is checked first so
// it still fails the step.
StepRunner::Outcome StepRunner::waitGone(const Step& step) {
    const ULONGLONG started = GetTickCount64();
    const bool ok = waitFor(step, [&] {
        return session_.ended() || !findVisibleWindow(session_.topLevelWindows(), step.window);
    });
    const std::string waited = " after " + std::to_string(GetTickCount64() - started) + " ms";
    if (session_.report().timedOut) return {false, "the run's time-out passed"};
    if (!ok) return {false, "a window with " + describeSelector(step.window) + " is still there" + waited};
    return {true, "gone" + waited};
}

// The exit code is reported only once ended() is true.
StepRunner::Outcome StepRunner::waitExit(const Step& step) {
    const bool ok = waitFor(step, [&] { return session_.ended(); });
    if (session_.report().timedOut) return {false, "the run's time-out passed"};
    if (!ok) return {false, "the program is still running"};
    return {true, "exit code " + std::to_string(session_.exitCode())};
}

// Each listed window is tagged with this step's 1-based index.
StepRunner::Outcome StepRunner::list(int index) {
    const std::vector<ListedWindow> windows = listWindows(session_.topLevelWindows());
    for (const ListedWindow& w : windows) session_.report().listed.push_back(ListRecord{index, w});
    return {true, std::to_string(windows.size()) + " windows"};
}

StepRunner::Outcome StepRunner::screenshot(const Step& step) {
    std::string error;
    HWND hwnd = target(step, error);
    if (!hwnd) return {false, error};
    if (!waitUntilAnswering(hwnd)) return {false, kNotAnswering};
    // What a person sees: the window in front and painted. The pixels reach the screen a little
    // after the painting, so the picture is taken again until two in a row agree.
    if (step.source == CaptureSource::Screen && GetForegroundWindow() != hwnd) {
        if (!bringToFront(hwnd, error)) return {false, error};
    }
    // Waits up to kPaintWaitMs, not scaled, while a paint is pending; the loop also stops once
    // pump returns true.
    const ULONGLONG paintDeadline = GetTickCount64() + kPaintWaitMs;
    while (hasPendingPaint(hwnd) && GetTickCount64() < paintDeadline && !session_.pump(kPollMs)) {
    }
    settle(hwnd);
    RgbImage image;
    if (!captureWindow(hwnd, step.area, step.source, image, error)) return {false, error};
    bool steady = false;
    // Each round compares the new capture with the previous one; if 20 rounds never match, the
    // last picture is still written and the detail says the window was still changing.
    for (int attempt = 0; attempt < kSteadyAttempts && !steady && !session_.ended(); ++attempt) {
        session_.pump(kSteadyGapMs);
        RgbImage again;
        if (!captureWindow(hwnd, step.area, step.source, again, error)) return {false, error};
        steady = again.pixels == image.pixels;
        image = std::move(again);
    }
    if (!writeWholeFile(step.file, encodePng(image), error)) return {false, error};
    return {true, std::to_string(image.width) + "x" + std::to_string(image.height) +
                      (steady ? "" : " (the window was still changing)")};
}

StepRunner::Outcome StepRunner::mouse(const Step& step) {
    std::string error;
    HWND hwnd = target(step, error);
    if (!hwnd) return {false, error};
    POINT origin{};
    SIZE size{};
    if (!clientGeometry(hwnd, origin, size)) return {false, "cannot read the window's client area"};
    // For example, on a 320x240 client area the point 320,10 is rejected and 319,239 accepted.
    if (step.point.x >= size.cx || step.point.y >= size.cy) {
        return {false, "client point " + pointText(step.point) + " is outside the client area of " +
                           std::to_string(size.cx) + "x" + std::to_string(size.cy)};
    }
    // Two separate click steps must not make a double click.
    const ULONGLONG sinceLast = GetTickCount64() - lastClickTick_;
    // Waits out the rest of the double-click time plus 1 ms, e.g. a 500 ms double-click time and a
    // click 200 ms ago pumps 301 ms.
    if (sinceLast <= GetDoubleClickTime()) session_.pump(static_cast<DWORD>(GetDoubleClickTime() - sinceLast + 1));
    // Client coordinates become screen coordinates by adding the client origin, e.g. origin 68,81
    // and point 10,10 give 78,91.
    const POINT screen{origin.x + step.point.x, origin.y + step.point.y};
    // The window comes to the front before the pointer moves so the click lands on it; the first
    // failing call leaves its text in error.
    if (!bringToFront(hwnd, error) || !movePointer(hwnd, screen, error) || !clickAtPointer(step.mouse, error))
        return {false, error};
    lastClickTick_ = GetTickCount64();
    settle(hwnd);
    return {true, "screen " + pointText(screen)};
}

// step.point is the top left corner in screen coordinates; size, z-order and activation stay as
// they were.
StepRunner::Outcome StepRunner::move(const Step& step) {
    std::string error;
    HWND hwnd = target(step, error);
    if (!hwnd) return {false, error};
    if (!SetWindowPos(hwnd, nullptr, step.point.x, step.point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return {false, "the window did not move"};
    settle(hwnd);
    return {true, "to screen " + pointText(step.point)};
}

// Keys and Type share this path: Type sends step.typed as text, Keys sends step.keys as chords,
// both after bringing the window to the front so the input reaches it.
StepRunner::Outcome StepRunner::keys(const Step& step) {
    std::string error;
    HWND hwnd = target(step, error);
    if (!hwnd) return {false, error};
    if (!bringToFront(hwnd, error)) return {false, error};
    const bool sent = step.kind == Step::Kind::Type ? typeText(step.typed, error) : pressChords(step.keys, error);
    if (!sent) return {false, error};
    settle(hwnd);
    return {true, {}};
}

// With CloseMethod::Command the close box is skipped; with CloseBox a box the screen does not show
// fails the step; any other method falls back to the command and notes why.
StepRunner::Outcome StepRunner::close(const Step& step) {
    std::string error;
    HWND hwnd = target(step, error);
    if (!hwnd) return {false, error};
    if (!waitUntilAnswering(hwnd)) return {false, kNotAnswering};
    std::string why;  // why the command was sent instead of a click
    if (step.close != CloseMethod::Command) {
        POINT box{};
        if (!bringToFront(hwnd, error) || !findCloseBox(hwnd, box, error)) return {false, error};
        if (windowShowsAt(hwnd, box)) {
            if (!movePointer(hwnd, box, error) || !clickAtPointer(MouseAction::Click, error)) return {false, error};
            // Recorded like a mouse click so that a following mouse step does not make a double
            // click of it.
            lastClickTick_ = GetTickCount64();
            settle(hwnd);
            return {true, "clicked the close box at screen " + pointText(box)};
        }
        // Where a window manager is expected to draw captions and none runs, the caption is not
        // on the screen and a click there reaches no window.
        why = " (the screen does not show the close box at " + pointText(box) + ")";
        if (step.close == CloseMethod::CloseBox) return {false, "cannot click the close box" + why};
    }
    // Posted rather than sent, so the helper does not wait while the program handles the close.
    if (!PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0)) return {false, "cannot post the close command"};
    settle(hwnd);
    return {true, "sent the close command" + why};
}

}  // namespace uihelper
