/*
 * Turns the helper's wide-character command line into Options: the run command, its options, then
 * the program and its arguments. parseOptions walks argv once; the value lambda advances the
 * shared index, so the loop's own increment then steps past the option's value. Numbers go through
 * parseNumber and step files through readWholeFile and the step parser, and any failure returns
 * false with `error` set. Only after the whole line is read are the run's time-out and the steps'
 * waits and pauses scaled.
 */
#include "options.h"

#include <cerrno>
#include <cwchar>

#include "time_scale.h"
#include "win_handle.h"
#include "win_text.h"

namespace uihelper {

namespace {

// An unsigned number that fills the whole argument (decimal, or 0x... hexadecimal).
bool parseNumber(const wchar_t* text, unsigned long max, unsigned long& value) {
    // Signs and a leading space are refused here because wcstoul would accept them, turning "-1"
    // into a huge value.
    if (!text || !*text || *text == L'-' || *text == L'+' || *text == L' ') return false;
    wchar_t* end = nullptr;
    // errno is cleared so only a range error from this call counts; base 0 reads "0x10" as 16 and
    // "010" as octal 8.
    errno = 0;
    const unsigned long v = std::wcstoul(text, &end, 0);
    if (errno != 0 || *end != L'\0' || v > max) return false;
    value = v;
    return true;
}

// The whole contents of a file; false with `error` set when it cannot be read.
bool readWholeFile(const std::wstring& path, std::string& contents, std::string& error) {
    constexpr DWORD kMaxStepFile = 1 << 20;
    Handle file(CreateFileW(hostPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxStepFile) {
        error = "cannot read the step file " + narrow(path) +
                (file ? " (over 1 MB)" : ": " + errorText(GetLastError()));
        return false;
    }
    contents.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file skips ReadFile and still succeeds; a read that returns fewer bytes than the
    // size fails.
    if (!contents.empty() &&
        (!ReadFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &got, nullptr) ||
         got != contents.size())) {
        error = "cannot read the step file " + narrow(path) + ": " + errorText(GetLastError());
        return false;
    }
    return true;
}

}  // namespace

const char* usageText() {
    // Built once on first call; the static string keeps the returned pointer valid afterwards.
    static const std::string text =
        std::string("usage: uihelper run [--stdin FILE] [--timeout MS] [--press BUTTONTEXT|--press-id ID]\n"
                    "                    [--no-redirect] [--step STEP]... [--steps FILE]... -- PROGRAM [ARGS...]\n") +
        stepUsageText();
    return text.c_str();
}

bool parseOptions(int argc, wchar_t** argv, Options& options, std::string& error) {
    if (argc < 2 || std::wcscmp(argv[1], L"run") != 0) {
        error = argc < 2 ? "no command given" : "unknown command '" + narrow(argv[1]) + "'";
        return false;
    }
    bool pressGiven = false;
    int i = 2;
    // The value of the option at argv[i], which must follow it.
    auto value = [&](const char* option) -> const wchar_t* {
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--") {
            ++i;
            break;
        }
        // The first argument not starting with "--" is the program; "--" ends the options
        // explicitly, letting a program name start with "--".
        if (arg.rfind(L"--", 0) != 0) break;  // the program
        if (arg == L"--stdin") {
            const wchar_t* file = value("--stdin");
            if (!file) return false;
            options.launch.stdinFile = file;
        } else if (arg == L"--timeout") {
            const wchar_t* text = value("--timeout");
            unsigned long ms = 0;
            if (!text) return false;
            // The limit keeps the value from ever being 0xFFFFFFFF, which Windows waits read as
            // INFINITE.
            if (!parseNumber(text, 0xFFFFFFFEul, ms)) {
                error = "--timeout needs a number of milliseconds, not '" + narrow(text) + "'";
                return false;
            }
            options.timeoutMs = static_cast<DWORD>(ms);
        } else if (arg == L"--press" || arg == L"--press-id") {
            // One flag covers both forms, so repeating --press is refused as well as mixing the
            // two.
            if (pressGiven) {
                error = "only one of --press and --press-id may be given";
                return false;
            }
            pressGiven = true;
            const bool byId = arg == L"--press-id";
            const wchar_t* text = value(byId ? "--press-id" : "--press");
            if (!text) return false;
            if (byId) {
                unsigned long id = 0;
                if (!parseNumber(text, 0xFFFF, id)) {
                    error = "--press-id needs a control id, not '" + narrow(text) + "'";
                    return false;
                }
                options.press.by = PressChoice::By::Id;
                options.press.id = static_cast<int>(id);
            } else {
                options.press.by = PressChoice::By::Text;
                options.press.text = narrow(text);
            }
        } else if (arg == L"--step") {
            const wchar_t* text = value("--step");
            Step step;
            if (!text) return false;
            if (!parseStep(text, step, error)) {
                error = "--step: " + error;
                return false;
            }
            options.steps.push_back(std::move(step));
        } else if (arg == L"--steps") {
            const wchar_t* file = value("--steps");
            std::string contents;
            // File steps join the same list as --step steps, keeping command-line order.
            if (!file || !readWholeFile(file, contents, error)) return false;
            if (!parseStepFile(contents, options.steps, error)) {
                error = narrow(file) + ": " + error;
                return false;
            }
        } else if (arg == L"--no-redirect") {
            options.launch.redirect = false;
        } else {
            error = "unknown option '" + narrow(arg) + "'";
            return false;
        }
    }
    if (i >= argc) {
        error = "no program given";
        return false;
    }
    if (!options.launch.redirect && options.launch.stdinFile) {
        error = "--stdin and --no-redirect exclude each other";
        return false;
    }
    // Example: "run --timeout 500 app.exe a b" leaves i at 4, so program is app.exe and args are a
    // and b.
    options.launch.program = argv[i];
    for (++i; i < argc; ++i) options.launch.args.emplace_back(argv[i]);
    // On a slow host every wait and pause lasts longer by the same factor.
    options.timeoutMs = scaledMs(options.timeoutMs);
    for (Step& step : options.steps) {
        // Only waits with their own timeout= are scaled; the others stay unset and so last until
        // the scaled run time-out.
        if (step.timeoutMs) step.timeoutMs = scaledMs(*step.timeoutMs);
        step.sleepMs = scaledMs(step.sleepMs);
    }
    return true;
}

}  // namespace uihelper
