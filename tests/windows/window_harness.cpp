/*
 * Drives the interpreter for the window tests. run builds a whole program into image and runs it
 * to its end. statement builds one line, then parses and dispatches it as the run loop would. The
 * variable readers find a name and copy the 32-bit words its data holds, and the window helpers
 * turn a WINDOW variable's word into its object and handle. The handle counts ask the system
 * first; where it answers 0 they fill the process's handle table and count what is left, and
 * handleGrowth compares two such counts around repeated cycles.
 */
#include "window_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi_handles.h"
#include "image_builder.h"
#include "time_scale.h"

namespace kestrun::test {

int WindowProgram::run(const std::string& source) {
    std::string error;
    EXPECT_TRUE(buildImage(source, "test.kb", image, error)) << error;
    // An empty or unterminated build gets a closing zero byte, so the image always ends in one and
    // &image[0] is valid even for an empty build.
    if (image.empty() || image.back() != '\0') image.push_back('\0');
    // programImage points into image's buffer, so image must not be resized while the program uses
    // it.
    k.programImage = reinterpret_cast<std::uint8_t*>(&image[0]);
    k.run();
    return k.reportedCode;
}

int WindowProgram::statement(const std::string& line) {
    std::string built, error;
    EXPECT_TRUE(buildImage(line, "line.kb", built, error)) << error;
    while (!built.empty() && (built.back() == '\0' || built.back() == '\n' || built.back() == '\r')) built.pop_back();
    lineText.assign(built.begin(), built.end());
    lineText.push_back('\0');
    k.errorCode = 0;
    // A line that fails to parse returns its code without being dispatched.
    if (k.parseStatement(k.mainStatement, lineText.data()) != 0) return k.errorCode;
    Statement* result = k.dispatch(k.mainStatement);
    // Dispatch must answer null exactly when it set an error code.
    EXPECT_EQ(result == nullptr, k.errorCode != 0) << line;
    return k.errorCode;
}

Variable* WindowProgram::variable(const std::string& name) {
    k.errorCode = 0;
    std::string copy = name;
    Variable* v = k.findVariable(&copy[0], nullptr, false);
    // A name that is not found can leave an error code; clearing it keeps the lookup from
    // affecting the next statement.
    k.errorCode = 0;
    return v;
}

CKestrunWnd* WindowProgram::window(const std::string& name) {
    Variable* v = variable(name);
    if (!v || v->type != TypeWindow || !v->data) return nullptr;
    std::uint32_t word;
    // The variable's data holds the object's address as a 32-bit word; memcpy reads it whatever
    // its alignment.
    std::memcpy(&word, v->data, sizeof word);
    return reinterpret_cast<CKestrunWnd*>(static_cast<std::uintptr_t>(word));
}

HWND WindowProgram::hwnd(const std::string& name) {
    CKestrunWnd* w = window(name);
    return w ? w->hwnd() : nullptr;
}

std::int32_t WindowProgram::intOf(const std::string& name) {
    Variable* v = variable(name);
    std::int32_t value = -999999;
    if (v && v->data) std::memcpy(&value, v->data, sizeof value);
    return value;
}

std::string WindowProgram::textOf(const std::string& name) {
    Variable* v = variable(name);
    return v && v->data ? std::string(reinterpret_cast<const char*>(v->data)) : std::string("<missing>");
}

void WindowProgram::setInt(const std::string& name, std::int32_t value) {
    Variable* v = variable(name);
    ASSERT_TRUE(v && v->data) << name;
    std::memcpy(v->data, &value, sizeof value);
}

void WindowProgram::pumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

COLORREF WindowProgram::surfacePixel(CKestrunWnd* window, int x, int y) {
    HDC surface = window->surfaceContext();
    return surface ? ::GetPixel(surface, x, y) : CLR_INVALID;
}

COLORREF WindowProgram::screenPixel(HWND window, int x, int y) {
    win32::WindowDC dc(window);
    return ::GetPixel(dc.get(), x, y);
}

int WindowProgram::darkSurfacePixels(CKestrunWnd* window, const RECT& area) {
    HDC surface = window->surfaceContext();
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = surface ? ::GetPixel(surface, x, y) : CLR_INVALID;
            // A pixel is dark when its red, green and blue sum below 384, an average under 128:
            // RGB(128, 128, 127) sums 383 and counts, while RGB(128, 128, 128) does not.
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 384) ++dark;
        }
    return dark;
}

namespace {

template <typename Make, typename Free>
long objectsHeld(Make make, Free free) {
    constexpr long kTableLimit = 200000;
    std::vector<HANDLE> made;
    made.reserve(70000);
    while (static_cast<long>(made.size()) < kTableLimit) {
        HANDLE h = make();
        if (!h) break;
        made.push_back(h);
    }
    for (HANDLE h : made) free(h);
    // Handles are made until make fails or the limit is reached, and then all are freed; the limit
    // minus how many were made is what the table already held, so 69,000 made gives 131,000, a
    // figure that means something only against another count.
    return kTableLimit - static_cast<long>(made.size());
}

}  // namespace

long gdiObjectsHeld() {
    const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    // A count of 0 means the system does not count, so the table is filled instead.
    if (counted != 0) return static_cast<long>(counted);
    return objectsHeld([] { return static_cast<HANDLE>(::CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); },
                       [](HANDLE h) { ::DeleteObject(static_cast<HGDIOBJ>(h)); });
}

long userObjectsHeld() {
    const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    if (counted != 0) return static_cast<long>(counted);
    return objectsHeld([] { return static_cast<HANDLE>(::CreateMenu()); },
                       [](HANDLE h) { ::DestroyMenu(static_cast<HMENU>(h)); });
}

HandleCounts handleCounts() { return {gdiObjectsHeld(), userObjectsHeld()}; }

int leakCycles(int times) {
    // With times 1000: scale 1 keeps 1000, scale 10 gives 100, and scale 50 would give 20 but is
    // raised to 60; times 30 stays 30, because the outer min never exceeds times.
    return std::min(times, std::max(kLeastLeakCycles, times / timeScale()));
}

HandleCounts handleGrowth(const std::function<void()>& cycle, int warmUp, int times) {
    times = leakCycles(times);
    const auto pump = [] {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    };
    // Warm-up runs come before the first count, so what the system makes once for the first window
    // is not counted as growth.
    for (int i = 0; i < warmUp; ++i) cycle();
    pump();
    const HandleCounts before = handleCounts();
    for (int i = 0; i < times && !::testing::Test::HasFatalFailure(); ++i) cycle();
    pump();
    const HandleCounts after = handleCounts();
    std::printf("GDI objects %ld -> %ld, USER objects %ld -> %ld\n", before.gdi, after.gdi, before.user, after.user);
    return {after.gdi - before.gdi, after.user - before.user};
}

}  // namespace kestrun::test
