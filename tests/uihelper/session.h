// One run of the program: its process, the watch on its windows, the run's deadline and report.
#pragma once

#include <windows.h>

#include <vector>

#include "message_box.h"
#include "process.h"
#include "report.h"
#include "window_watch.h"

namespace uihelper {

class Session {
public:
    // The run's deadline is timeoutMs from now; `child` has been started.
    Session(ChildProcess& child, const PressChoice& press, Report& report, DWORD timeoutMs);

    // Records windows that appeared since the last call (answering message boxes), then waits up
    // to ms for the program to end, never past the deadline. At the deadline the program is
    // killed and the report marked timed out. Returns true once the program has ended.
    bool pump(DWORD ms);

    bool ended() const { return ended_; }
    // Ends the program at once (a script step failed); not a time-out.
    void stop();
    // Milliseconds left until the deadline (0 when it has passed).
    DWORD remainingMs() const;

    std::vector<HWND> topLevelWindows() const { return watcher_.topLevelWindows(); }
    DWORD exitCode() const { return child_.exitCode(); }
    Report& report() { return report_; }

private:
    void recordNewWindows();

    ChildProcess& child_;
    PressChoice press_;
    Report& report_;
    WindowWatcher watcher_;
    ULONGLONG deadline_;
    bool ended_ = false;
};

}  // namespace uihelper
