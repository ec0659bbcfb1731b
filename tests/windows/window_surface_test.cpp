// The window's picture: printing into a window, the surface that keeps the picture through
// covering and resizing, windows without surface, and the handles a window's life costs.
#include "window_harness.h"

#include <cstdio>

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM w : WINDOW
DIM quiet : WINDOW
DIM cover : WINDOW
DIM child : WINDOW
DIM x : INT
DIM y : INT
OPENWINDOW w, 20, 20, 300, 200, 0, 0, "Surface", onEvent
OPENWINDOW quiet, 340, 20, 200, 150, 0x10, 0, "Quiet", onEvent
END
SUB onEvent
  RETURN
)";

class WindowSurface : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
    }
    int darkOnScreen(HWND window, const RECT& area) {
        win32::WindowDC dc(window);
        int dark = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF c = ::GetPixel(dc.get(), x, y);
                if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 384) ++dark;
            }
        return dark;
    }
};

TEST_F(WindowSurface, PrintWritesAtTheCurrentPositionAndAdvancesIt) {
    CKestrunWnd* w = window("w");
    const RECT firstWord{0, 0, 60, 20};
    EXPECT_EQ(darkSurfacePixels(w, firstWord), 0);
    EXPECT_EQ(surfacePixel(w, 5, 5), ::GetSysColor(COLOR_WINDOW)) << "the surface starts in the background colour";

    ASSERT_EQ(statement("PRINT w, \"Hello\""), 0);
    EXPECT_GT(darkSurfacePixels(w, firstWord), 10);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    const int afterHello = intOf("x");
    EXPECT_GT(afterHello, 10);
    EXPECT_EQ(intOf("y"), 0);

    // The window is the print destination from now on: no line end, the text follows on.
    ASSERT_EQ(statement("PRINT \"World\""), 0);
    EXPECT_GT(darkSurfacePixels(w, RECT{afterHello, 0, afterHello + 60, 20}), 10);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    EXPECT_GT(intOf("x"), afterHello);
    EXPECT_TRUE(host.console.empty());
    // The screen shows what the surface holds.
    EXPECT_GT(darkOnScreen(hwnd("w"), firstWord), 10);

    // Back to the console, and a closed print window sends text to the console too.
    ASSERT_EQ(statement("SETPRINTWINDOW"), 0);
    ASSERT_EQ(statement("PRINT \"to the console\""), 0);
    EXPECT_EQ(host.console, "to the console\n");
    ASSERT_EQ(statement("SETPRINTWINDOW w"), 0);
    ASSERT_EQ(statement("CLOSEWINDOW w"), 0);
    EXPECT_EQ(k.outputWindow, nullptr);
}

TEST_F(WindowSurface, PictureSurvivesCoveringAndGrowsIntoView) {
    ASSERT_EQ(statement("MOVETO w, 10, 10"), 0);
    ASSERT_EQ(statement("PRINT w, \"Kept\""), 0);
    const RECT text{10, 10, 60, 30};
    ASSERT_GT(darkOnScreen(hwnd("w"), text), 10);

    // Another window covers the text and goes again: the window repaints from its surface.
    ASSERT_EQ(statement("OPENWINDOW cover, 0, 0, 400, 300, 0x40, 0, \"\", onEvent"), 0);
    pumpMessages();
    ASSERT_EQ(statement("CLOSEWINDOW cover"), 0);
    pumpMessages();
    EXPECT_GT(darkOnScreen(hwnd("w"), text), 10);

    // Text beyond the window's width stays in the surface and shows when the window grows.
    ASSERT_EQ(statement("MOVETO w, 400, 10"), 0);
    ASSERT_EQ(statement("PRINT w, \"Far\""), 0);
    EXPECT_GT(darkSurfacePixels(window("w"), RECT{400, 10, 440, 30}), 5);
    ASSERT_EQ(statement("MOVEWINDOW w, 20, 20, 500, 200"), 0);
    pumpMessages();
    EXPECT_GT(darkOnScreen(hwnd("w"), RECT{400, 10, 440, 30}), 5);
}

TEST_F(WindowSurface, WindowWithoutSurfaceDrawsStraightOnTheScreenAndKeepsNothing) {
    CKestrunWnd* quiet = window("quiet");
    EXPECT_FALSE(quiet->autoDraw);
    ASSERT_EQ(statement("PRINT quiet, \"Gone\""), 0);
    const RECT text{0, 0, 50, 20};
    EXPECT_GT(darkOnScreen(hwnd("quiet"), text), 10);
    // Covered and uncovered without a handler that redraws: the text is gone.
    ::InvalidateRect(hwnd("quiet"), nullptr, TRUE);
    ::UpdateWindow(hwnd("quiet"));
    EXPECT_EQ(darkOnScreen(hwnd("quiet"), text), 0);
}

TEST_F(WindowSurface, AThousandWindowsOpenedPrintedIntoAndClosedLeaveNoHandles) {
    auto cycle = [&] {
        ASSERT_EQ(statement("OPENWINDOW child, 30, 30, 200, 120, 0, 0, \"Cycle\", onEvent"), 0);
        ASSERT_EQ(statement("PRINT child, \"some text\""), 0);
        ASSERT_EQ(statement("CLOSEWINDOW child"), 0);
    };
    const HandleCounts growth = handleGrowth(cycle, 20, 1000);
    // A leak in the cycle shows as an object a cycle or more; the system's own bookkeeping (menus
    // and windows of earlier tests it frees late) moves the count by a few at most.
    EXPECT_LE(growth.gdi, 20);
    EXPECT_LE(growth.user, 20);
}

}  // namespace
}  // namespace kestrun::test
