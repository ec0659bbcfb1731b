// The report printed after a run: one "key: value" record per line, values escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window_list.h"

namespace uihelper {

struct WindowRecord {
    std::string className;
    std::string title;
};

struct BoxRecord {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    std::optional<std::string> pressed;  // none when no button was pressed
};

// One window as a list step saw it.
struct ListRecord {
    int step = 0;  // the list step's number
    ListedWindow window;
};

struct StepRecord {
    enum class Result { Ok, Failed, Skipped };
    int index = 0;  // from 1, in the order given
    std::string text;
    Result result = Result::Skipped;
    std::string detail;
};

struct Report {
    std::vector<WindowRecord> windows;  // in order of first sight
    std::vector<BoxRecord> boxes;
    std::vector<ListRecord> listed;
    std::vector<StepRecord> steps;
    bool timedOut = false;
    std::uint32_t exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// started, window..., box..., list..., step..., timeout, exit, stdout, stderr; each line ends
// with '\n'. Runs without steps have no list and step records.
std::string formatReport(const Report& report);

}  // namespace uihelper
