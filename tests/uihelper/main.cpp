// uihelper: runs a program, watches its windows, answers its message boxes, acts on its windows
// as a script of steps says, and reports.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "options.h"
#include "process.h"
#include "report.h"
#include "session.h"
#include "step_runner.h"

using namespace uihelper;

namespace {

constexpr DWORD kPollMs = 50;
// How long the output pipes may stay open after the program has ended.
constexpr DWORD kDrainGraceMs = 2000;
// Exit statuses besides 0 (a full report, every step done).
constexpr int kUsageError = 2;
constexpr int kCannotStart = 3;
constexpr int kStepFailed = 4;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "uihelper: %s\n%s", error.c_str(), usageText());
        return kUsageError;
    }

    ChildProcess child;
    if (!child.start(options.launch, error)) {
        std::fprintf(stderr, "uihelper: %s\n", error.c_str());
        return kCannotStart;
    }

    Report report;
    Session session(child, options.press, report, options.timeoutMs);
    StepRunner runner(session);
    const bool stepsDone = runner.runAll(options.steps);
    while (!session.pump(kPollMs)) {
    }
    child.finishOutput(kDrainGraceMs);
    report.exitCode = child.exitCode();
    report.standardOutput = child.standardOutput();
    report.standardError = child.standardError();

    const std::string text = formatReport(report);
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return stepsDone ? 0 : kStepFailed;
}
