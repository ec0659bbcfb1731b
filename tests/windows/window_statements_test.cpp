// The window statements: what they do to real windows, how the open statement's flags and parent
// shape the window, and every error they report.
#include "window_harness.h"

namespace kestrun::test {
namespace {

// Only w is opened by the run; empty, child, frame and doc stay unopened for the tests to open,
// and the INT, FLOAT, POINTER and ISTRING variables serve as outputs and wrong-typed arguments.
const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM child : WINDOW
DIM frame : WINDOW
DIM doc : WINDOW
DIM n : INT
DIM f : FLOAT
DIM x : INT
DIM y : INT
DIM cx : INT
DIM cy : INT
DIM p : POINTER
DIM t$[300] : ISTRING
DIM opened : INT
OPENWINDOW w, 50, 60, 300, 200, 0, 0, "Statements", onEvent
END
SUB onEvent
  RETURN
)";

class WindowStatements : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
    }
    DWORD style(HWND h) { return static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)); }
    DWORD exStyle(HWND h) { return static_cast<DWORD>(::GetWindowLongA(h, GWL_EXSTYLE)); }
};

struct ErrorCase {
    const char* line;
    int error;
};

TEST_F(WindowStatements, EveryErrorOfTheWindowStatements) {
    // In this table every empty window or plain number in a window's place expects 25, both waits
    // given two numbers expect 1, and the three lines that add 99 to a full argument list expect
    // 30; an OPENWINDOW into the already open w expects 26.
    const ErrorCase cases[] = {
        {"OPENWINDOW empty, 0, 0, 10, 10, 0, 0, \"t\"", 56},
        {"OPENWINDOW n, 0, 0, 10, 10, 0, 0, \"t\", onEvent", 14},
        {"OPENWINDOW w, 0, 0, 10, 10, 0, 0, \"t\", onEvent", 26},
        {"OPENWINDOW empty, 0, 0, 10, 10, 0, 0, \"t\", n", 14},
        {"OPENWINDOW nosuch, 0, 0, 10, 10, 0, 0, \"t\", onEvent", 10},
        {"OPENWINDOW empty, 0, 0, 10, 10, 0, nosuch, \"t\", onEvent", 10},
        {"OPENWINDOW empty, 0, 0, 10, 10, 0, 0, \"t\", nosuch", 10},
        {"CLOSEWINDOW", 56},
        {"CLOSEWINDOW w, w", 56},
        {"CLOSEWINDOW empty", 25},
        {"CLOSEWINDOW 12345", 25},
        {"SETWINDOWTITLE w", 56},
        {"SETWINDOWTITLE empty, \"x\"", 25},
        {"SETWINDOWTITLE 12345, \"x\"", 25},
        {"t$ = GETWINDOWTITLE(empty)", 25},
        {"MOVEWINDOW w, 1, 2, 3", 56},
        {"MOVEWINDOW empty, 1, 2, 3, 4", 25},
        {"MOVEWINDOW w, 1, 2, 3, 4, 99", 30},
        {"GETWINDOWRECT w, x, y, cx", 56},
        {"GETWINDOWRECT w, 5, y, cx, cy", 14},
        {"GETWINDOWRECT w, x, y, cx, cy, 99", 30},
        {"GETCLIENTRECT w, x, y, cx", 56},
        {"GETCLIENTRECT empty, x, y, cx, cy", 25},
        {"GETCLIENTRECT w, x, y, cx, 7", 14},
        {"SHOWWINDOW w", 56},
        {"SHOWWINDOW empty, 5", 25},
        {"SHOWWINDOW w, 5, 99", 30},
        {"GETSCREENSIZE x", 56},
        {"GETSCREENSIZE 5, y", 14},
        {"SETCURSOR w, 5", 7},
        {"SETCURSOR w, 1, 2, 3", 56},
        {"SETCURSOR empty, 1", 25},
        {"SETDIALOGKEYS empty, 1", 25},
        {"SETUSERVALUE w, f", 14},
        {"SETUSERVALUE w, 5", 57},
        {"SETUSERVALUE empty, n", 25},
        {"GETUSERVALUE w, f", 14},
        {"GETUSERVALUE empty, n", 25},
        {"WAITEVENT 1, 2", 1},
        {"SETTIMER w", 56},
        {"SETTIMER empty, 100", 25},
        {"KILLTIMER w, 1, 2", 56},
        {"KILLTIMER empty", 25},
        {"WAITFOR 1, 2", 1},
        {"SETPRINTWINDOW w, w", 56},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;
    // After every failing line, w is still a live window and empty still holds none.
    EXPECT_TRUE(::IsWindow(hwnd("w"))) << "no failed statement touched the open window";
    EXPECT_EQ(window("empty"), nullptr);
}

TEST_F(WindowStatements, TitlePlacementVisibilityAndScreen) {
    HWND w = hwnd("w");
    ASSERT_EQ(statement("SETWINDOWTITLE w, \"Hello there\""), 0);
    char title[64] = {};
    ::GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, "Hello there");
    ASSERT_EQ(statement("t$ = GETWINDOWTITLE(w)"), 0);
    EXPECT_EQ(textOf("t$"), "Hello there");

    ASSERT_EQ(statement("MOVEWINDOW w, 40, 50, 320, 240"), 0);
    ASSERT_EQ(statement("GETWINDOWRECT w, x, y, cx, cy"), 0);
    // GETWINDOWRECT gives back the outer position and size that MOVEWINDOW set: 40, 50, 320 and
    // 240.
    EXPECT_EQ(intOf("x"), 40);
    EXPECT_EQ(intOf("y"), 50);
    EXPECT_EQ(intOf("cx"), 320);
    EXPECT_EQ(intOf("cy"), 240);
    ASSERT_EQ(statement("GETCLIENTRECT w, x, y, cx, cy"), 0);
    RECT client{};
    ::GetClientRect(w, &client);
    // The client rectangle always starts at 0, 0, so cx and cy are the client area's width and
    // height.
    EXPECT_EQ(intOf("x"), 0);
    EXPECT_EQ(intOf("y"), 0);
    EXPECT_EQ(intOf("cx"), client.right);
    EXPECT_EQ(intOf("cy"), client.bottom);
    EXPECT_LT(client.bottom, 240) << "the caption is outside the client area";

    // The checks here show that 0 hides the window, 5 shows it and 3 maximises it.
    ASSERT_EQ(statement("SHOWWINDOW w, 0"), 0);
    EXPECT_FALSE(::IsWindowVisible(w));
    ASSERT_EQ(statement("SHOWWINDOW w, 5"), 0);
    EXPECT_TRUE(::IsWindowVisible(w));
    // Moving a maximised window restores it first.
    ASSERT_EQ(statement("SHOWWINDOW w, 3"), 0);
    EXPECT_TRUE(::IsZoomed(w));
    ASSERT_EQ(statement("MOVEWINDOW w, 10, 20, 200, 100"), 0);
    EXPECT_FALSE(::IsZoomed(w));
    RECT r{};
    ::GetWindowRect(w, &r);
    // After the restore, the new place and size hold: left 10 and height 100.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom - r.top, 100);

    ASSERT_EQ(statement("GETSCREENSIZE x, y"), 0);
    EXPECT_EQ(intOf("x"), ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(intOf("y"), ::GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(WindowStatements, CursorDialogKeysAndUserValues) {
    ASSERT_EQ(statement("SETCURSOR w, 0"), 0);
    // SETCURSOR 0 gives the wait cursor and 1 the arrow, both stored on the window object.
    EXPECT_EQ(window("w")->cursor, ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    ASSERT_EQ(statement("SETCURSOR w, 1"), 0);
    EXPECT_EQ(window("w")->cursor, ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    ASSERT_EQ(statement("SETDIALOGKEYS w, 1"), 0);
    EXPECT_TRUE(window("w")->dialogKeys);

    setInt("n", 4242);
    ASSERT_EQ(statement("SETUSERVALUE w, n"), 0);
    // The user value is kept in the window's GWL_USERDATA slot, so the platform reads back the
    // 4242 the program gave.
    EXPECT_EQ(::GetWindowLongA(hwnd("w"), GWL_USERDATA), 4242);
    setInt("n", 0);
    ASSERT_EQ(statement("GETUSERVALUE w, n"), 0);
    EXPECT_EQ(intOf("n"), 4242);

    // A pointer's target goes through the user value and comes back.
    Variable* p = variable("p");
    // The pointer's target is set directly to cx's variable, a target the test can compare
    // afterwards.
    Variable* target = variable("cx");
    ASSERT_TRUE(p && target);
    p->target = target;
    ASSERT_EQ(statement("SETUSERVALUE w, p"), 0);
    // Clearing the target means only GETUSERVALUE can put it back.
    p->target = nullptr;
    ASSERT_EQ(statement("GETUSERVALUE w, p"), 0);
    EXPECT_EQ(p->target, target);
    // Once restored, the pointer's own INT word holds the target's data address.
    EXPECT_EQ(static_cast<std::uint32_t>(intOf("p")), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target->data)));
    // A number that is no variable never becomes a pointer's target.
    setInt("n", 12345);
    ASSERT_EQ(statement("SETUSERVALUE w, n"), 0);
    ASSERT_EQ(statement("GETUSERVALUE w, p"), 0);
    EXPECT_EQ(p->target, nullptr);
}

TEST_F(WindowStatements, OpenFlagsAndParentsShapeTheWindow) {
    // For each open flag: style bits that must be set, style bits that must be clear, extended
    // bits that must be set, and whether the window draws automatically with a surface.
    struct FlagCase {
        const char* flags;
        DWORD styleSet, styleClear, exSet;
        bool surface;
    };
    // Flags combine with |; in these cases only 0x10 gives a window with no surface, 0x40 drops
    // the caption and system menu, and 0x200 makes a tool window.
    const FlagCase cases[] = {
        {"0", WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CLIPCHILDREN, WS_CHILD, 0, true},
        {"0x40", WS_POPUP, WS_CAPTION | WS_SYSMENU, 0, true},
        {"0x10", WS_CAPTION, 0, 0, false},
        {"0x200", WS_CAPTION, 0, WS_EX_TOOLWINDOW, true},
        {"0x40000 | 0x20000", WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, true},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(statement(std::string("OPENWINDOW child, 0, 0, 120, 90, ") + c.flags + ", 0, \"F\", onEvent"), 0);
        // SYSTEM_INT0 is expected to be 1 after each successful open.
        EXPECT_EQ(intOf("SYSTEM_INT0"), 1);
        HWND h = hwnd("child");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(style(h) & c.styleSet, c.styleSet);
        EXPECT_EQ(style(h) & c.styleClear, 0u);
        EXPECT_EQ(exStyle(h) & c.exSet, c.exSet);
        EXPECT_EQ(window("child")->autoDraw, c.surface);
        EXPECT_EQ(window("child")->surface.get() != nullptr, c.surface);
        // Closing the child empties the variable, so the next case can open into it again; the old
        // handle is then no window.
        ASSERT_EQ(statement("CLOSEWINDOW child"), 0);
        EXPECT_FALSE(::IsWindow(h));
    }

    // A parent of 0 or "" is no parent; a window parent makes a clipped child.
    for (const char* none : {"0", "\"\""}) {
        ASSERT_EQ(statement(std::string("OPENWINDOW child, 0, 0, 50, 50, 0, ") + none + ", \"T\", onEvent"), 0);
        EXPECT_EQ(::GetParent(hwnd("child")), nullptr) << none;
        ASSERT_EQ(statement("CLOSEWINDOW child"), 0);
    }
    ASSERT_EQ(statement("OPENWINDOW child, 5, 5, 50, 50, 0, w, \"C\", onEvent"), 0);
    EXPECT_EQ(::GetParent(hwnd("child")), hwnd("w"));
    // A window parent gives WS_CHILD and WS_CLIPSIBLINGS without WS_POPUP.
    EXPECT_EQ(style(hwnd("child")) & (WS_CHILD | WS_CLIPSIBLINGS | WS_POPUP), DWORD{WS_CHILD | WS_CLIPSIBLINGS});
}

TEST_F(WindowStatements, MdiFrameWithItsWindowMenuAndADocumentWindow) {
    // Flag 0x20 makes an MDI frame: a menu bar whose first item is "&Window", and an MDIClient
    // child window under kMdiClientId.
    ASSERT_EQ(statement("OPENWINDOW frame, 0, 0, 400, 300, 0x20, 0, \"Frame\", onEvent"), 0);
    HWND frameWindow = hwnd("frame");
    HMENU bar = ::GetMenu(frameWindow);
    ASSERT_NE(bar, nullptr);
    char text[32] = {};
    ::GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Window");
    HMENU popup = ::GetSubMenu(bar, 0);
    const struct {
        UINT id;
        const char* text;
    } items[] = {{kMdiCascadeCommand, "&Cascade"}, {kMdiTileCommand, "&Tile"}, {kMdiArrangeCommand, "&Arrange Icons"}};
    for (const auto& item : items) {
        ::GetMenuStringA(popup, item.id, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text);
    }
    HWND client = ::GetDlgItem(frameWindow, kMdiClientId);
    ASSERT_NE(client, nullptr);
    ::GetClassNameA(client, text, sizeof text);
    EXPECT_STREQ(text, "MDIClient");

    ASSERT_EQ(statement("OPENWINDOW doc, 10, 10, 150, 100, 0, frame, \"Document\", onEvent"), 0);
    HWND document = hwnd("doc");
    // A frame parent makes the document a child of the MDI client, not of the frame, and the
    // newest document is the active one.
    EXPECT_EQ(::GetParent(document), client);
    EXPECT_TRUE(exStyle(document) & WS_EX_MDICHILD);
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), document);
    // The document window is listed in the "&Window" menu.
    EXPECT_GT(::GetMenuItemCount(popup), 3);
    // Closing it goes through the MDI client.
    ASSERT_EQ(statement("CLOSEWINDOW doc"), 0);
    EXPECT_FALSE(::IsWindow(document));
    // The menu is back to its three fixed commands once the document's entry is gone.
    EXPECT_EQ(::GetMenuItemCount(popup), 3);
    ASSERT_EQ(statement("CLOSEWINDOW frame"), 0);
    EXPECT_FALSE(::IsWindow(frameWindow));
}

}  // namespace
}  // namespace kestrun::test
