// In-process harness for program windows: a program is built from its source and run by a real
// interpreter on the real Win32 host; its windows stay open after the run's last line, so a test
// can send them messages (each reaches the program's handler at once), run single statements,
// and read the program's variables and the windows' pixels. The error box is recorded, not shown.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kestrun.h"
#include "kestrun_wnd.h"
#include "win32_host.h"

namespace kestrun::test {

// The engine's host, but the error box and the console are recorded instead of shown.
class WindowTestHost : public win32::Win32Host {
public:
    WindowTestHost() : Win32Host(::GetModuleHandleA(nullptr)) {}
    void showErrorBox(const char* text, const char*) override { boxes.push_back(text); }
    void openConsole() override {}
    void closeConsole() override {}
    void releaseConsole() override {}
    void writeConsole(const char* text, std::size_t length) override { console.append(text, length); }
    std::vector<std::string> boxes;
    std::string console;
};

// An interpreter whose error report the test sees: the code and the 1-based line of the box.
class WindowTestKestrun : public Kestrun {
public:
    explicit WindowTestKestrun(Host& h) : Kestrun(h) {}
    void reportError() override {
        if (errorCode) {
            reportedCode = errorCode;
            reportedLine = currentLineNumber() + 1;
        }
        Kestrun::reportError();
    }
    int reportedCode = 0;
    int reportedLine = 0;
};

// Colours the tests draw and read back (0x00BBGGRR).
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// GDI and USER objects the process holds. Where the system does not count them (Wine's
// GetGuiResources answers 0), they are counted by what is left of the process's fixed handle
// tables: as many pens and menus are made as the tables take, then freed again. Only differences
// between two counts mean anything. Wine keeps USER handles in one table for all its programs, so
// the USER count holds only while no other Windows program starts or ends windows meanwhile (no
// other Windows program runs beside the window tests).
// Under emulation the GDI count takes under a second, the USER count half a minute (each menu is
// a call to Wine's server): a test that watches only GDI objects counts only those.
struct HandleCounts {
    long gdi, user;
};
HandleCounts handleCounts();
long gdiObjectsHeld();
long userObjectsHeld();

// How many cycles a leak test runs where it would run `times` on a fast host: all of them there; on
// a slow (emulated) host a share by the time scale, but never fewer than kLeastLeakCycles. The
// tests allow a growth of 20 at most, so a handle left by every cycle still shows three times over.
// (One cycle of a window full of controls takes over a second under emulation: the full counts
// there cost most of an hour.)
constexpr int kLeastLeakCycles = 60;
int leakCycles(int times);

// How far the handle counts grow over leakCycles(times) runs of cycle, after warmUp runs that
// make what the system keeps for every later window (cached contexts, the input method's window).
// Messages are pumped before each count. A run that fails fatally ends the runs.
HandleCounts handleGrowth(const std::function<void()>& cycle, int warmUp, int times);

class WindowProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(k.initialise()); }
    // Releases the program: its windows are destroyed with their variables.
    void TearDown() override { k.releaseProgram(); }

    // Builds source and runs it to its end; the code of the error box, 0 when none showed.
    int run(const std::string& source);

    // Runs one statement of source form (one line) as the run loop would, after the run ended;
    // the error code it set.
    int statement(const std::string& line);

    // The window object a WINDOW variable (or element, "w[2]") holds; null when empty or missing.
    CKestrunWnd* window(const std::string& name);
    HWND hwnd(const std::string& name);
    // The object a WINDOW variable holds as the program sees it in an INT (the event-window entry).
    std::int32_t objectWord(const std::string& name) {
        return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window(name)));
    }

    // Variables of the program after its run.
    Variable* variable(const std::string& name);
    std::int32_t intOf(const std::string& name);
    std::string textOf(const std::string& name);
    void setInt(const std::string& name, std::int32_t value);

    // Dispatches what is queued for the thread (without reaching the program's wait statement).
    static void pumpMessages();

    // The colour of a pixel of a window's surface (client coordinates).
    static COLORREF surfacePixel(CKestrunWnd* window, int x, int y);
    // The colour of a pixel of a window on the screen (client coordinates).
    static COLORREF screenPixel(HWND window, int x, int y);
    // Pixels darker than mid-grey in a rectangle of the surface.
    static int darkSurfacePixels(CKestrunWnd* window, const RECT& area);

    WindowTestHost host;
    WindowTestKestrun k{host};
    std::string image;
    std::vector<char> lineText;
};

}  // namespace kestrun::test
