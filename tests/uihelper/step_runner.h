// Carrying out a script of steps on the running program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "session.h"
#include "step.h"

namespace uihelper {

class StepRunner {
public:
    explicit StepRunner(Session& session) : session_(session) {}

    // Does the steps in order and records each one's result in the report. After a step fails
    // the program is ended and the remaining steps are recorded as skipped. Returns true when
    // every step succeeded.
    bool runAll(const std::vector<Step>& steps);

private:
    struct Outcome {
        bool ok = false;
        std::string detail;
    };

    Outcome run(const Step& step, int index);
    // The window a step acts on: the one its selector names, else the current one.
    HWND target(const Step& step, std::string& error);
    // Waits (answering message boxes meanwhile) until `done` is true, the program ends, or the
    // step's time-out or the run's deadline passes; true when `done` became true.
    template <typename Done>
    bool waitFor(const Step& step, Done done);
    // Gives the program a moment to take the input just sent.
    void settle(HWND hwnd);
    // Waits while the window's thread is busy (printing, say), as a person waits before acting on
    // a window that does not respond: true once it answers a message; false when it has not
    // answered within kBusyWaitMs (stretched by the time scale) or the program ended.
    bool waitUntilAnswering(HWND hwnd);

    Outcome waitWindow(const Step& step);
    Outcome waitGone(const Step& step);
    Outcome waitExit(const Step& step);
    Outcome list(int index);
    Outcome screenshot(const Step& step);
    Outcome mouse(const Step& step);
    // Moves the window's top left corner to a screen position, as dragging its caption would.
    Outcome move(const Step& step);
    Outcome keys(const Step& step);
    Outcome close(const Step& step);

    Session& session_;
    HWND current_ = nullptr;
    ULONGLONG lastClickTick_ = 0;
};

}  // namespace uihelper
