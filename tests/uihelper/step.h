// The steps of a script: what the helper does to the program's windows while it runs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "key_names.h"

namespace uihelper {

// Which top-level window a step means: by title and/or class, each exactly or as a substring.
// An empty selector means the current window (the one the last wait-window found).
struct WindowSelector {
    std::optional<std::string> title;
    bool titlePartial = false;
    std::optional<std::string> className;
    bool classPartial = false;

    bool empty() const { return !title && !className; }
};

enum class MouseAction { Click, DoubleClick, RightClick };
enum class CaptureArea { Client, Window };
enum class CaptureSource { Screen, WindowDc };
// Auto: the close box when the screen shows it, else the command the close box would send.
enum class CloseMethod { Auto, CloseBox, Command };

struct Step {
    enum class Kind { WaitWindow, WaitGone, WaitExit, List, Screenshot, Mouse, Keys, Type, Close, Sleep };

    Kind kind = Kind::Sleep;
    std::string text;  // the step as written, for the report
    WindowSelector window;
    std::optional<DWORD> timeoutMs;  // waits: none means until the run's own time-out

    MouseAction mouse = MouseAction::Click;  // Mouse
    POINT point{};                           // Mouse: client coordinates
    std::wstring file;                       // Screenshot
    CaptureArea area = CaptureArea::Client;
    CaptureSource source = CaptureSource::Screen;
    std::vector<KeyChord> keys;              // Keys
    std::wstring typed;                      // Type
    CloseMethod close = CloseMethod::Auto;
    DWORD sleepMs = 0;                       // Sleep
};

// Parses one step. On a usage error returns false with `error` set.
bool parseStep(const std::wstring& text, Step& step, std::string& error);

// The text of a step file: one step a line; blank lines and lines starting with '#' are skipped.
// Appends to `steps`; on error returns false with `error` naming the line.
bool parseStepFile(const std::string& contents, std::vector<Step>& steps, std::string& error);

// The step syntax, for the usage text.
const char* stepUsageText();

}  // namespace uihelper
