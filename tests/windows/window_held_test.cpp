// Window statements whose later arguments run program code that closes the window they were given
// (25, the closed object is never used) or deletes the variable a window is being opened into
// (21): a handler or function may do either while the statement still holds what it fetched.
#include "window_harness.h"

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM w : WINDOW
DIM spare : WINDOW
DIM n[3] : INT
OPENWINDOW w, 50, 60, 300, 200, 0, 0, "Held", onEvent
END
SUB onEvent
  RETURN
SUB shut
  CLOSEWINDOW w
  RETURN 1
SUB shutText
  CLOSEWINDOW w
  RETURN "title"
SUB gone
  DELETE spare
  RETURN 1
)";

class WindowHeld : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
    }
    // Opens w again after a case closed it.
    void reopen() {
        if (!window("w")) {
            ASSERT_EQ(statement("OPENWINDOW w, 50, 60, 300, 200, 0, 0, \"Held\", onEvent"), 0);
        }
    }
};

TEST_F(WindowHeld, AWindowClosedByALaterArgumentIsNotUsed) {
    const char* const lines[] = {
        "SETWINDOWTITLE w, shutText()", "MOVEWINDOW w, shut(), 1, 2, 3", "SHOWWINDOW w, shut()",
        "GETWINDOWRECT w, n[0], n[1], n[2], n[0], shut()", "SETCURSOR w, shut()", "SETDIALOGKEYS w, shut()",
        "SETUSERVALUE w, n[shut()]", "GETUSERVALUE w, n[shut()]", "SETTIMER w, shut()", "KILLTIMER w, shut()",
        "MOVETO w, shut(), 1",
    };
    for (const char* line : lines) {
        reopen();
        ASSERT_NE(window("w"), nullptr) << line;
        EXPECT_EQ(statement(line), 25) << line;
        EXPECT_EQ(window("w"), nullptr) << line;
    }
}

TEST_F(WindowHeld, TheVariableAWindowOpensIntoStaysUntilItHoldsTheWindow) {
    EXPECT_EQ(statement("OPENWINDOW spare, gone(), 0, 100, 100, 0, 0, \"t\", onEvent"), 21);
    EXPECT_EQ(window("spare"), nullptr);
    EXPECT_NE(variable("spare"), nullptr);
}

TEST_F(WindowHeld, AParentClosedByTheTitleIsNoParent) {
    ASSERT_EQ(statement("OPENWINDOW spare, 0, 0, 100, 100, 0, w, shutText(), onEvent"), 0);
    EXPECT_EQ(window("w"), nullptr);
    ASSERT_NE(hwnd("spare"), nullptr);
    EXPECT_EQ(::GetWindowLongA(hwnd("spare"), GWL_STYLE) & WS_CHILD, 0);
}

}  // namespace
}  // namespace kestrun::test
