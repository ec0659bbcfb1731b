// What a window's handler subroutine sees for each kind of event, what its result does to the
// message, nested deliveries, and handlers that close their own window or fail.
#include <windows.h>

#include <commctrl.h>

#include "window_harness.h"

namespace kestrun::test {
namespace {

// A window with a surface (w) and one without (quiet), one handler that records the event slots
// of the event whose code is `want`, and answers `resultFor` with `resultValue`.
const char kRecorder[] = R"(DIM w : WINDOW
DIM quiet : WINDOW
DIM want : INT
DIM seen : INT
DIM code : INT
DIM wp : INT
DIM lp : INT
DIM ex : INT
DIM ey : INT
DIM obj : INT
DIM notify : UINT
DIM ctl : INT
DIM menu : INT
DIM resultFor : INT
DIM resultValue : INT
DIM destroyed : INT
DIM sizes : INT
DIM afterCode : INT
DIM afterW : INT
DIM afterL : INT
DIM afterObj : INT
OPENWINDOW w, 10, 10, 300, 200, 0, 0, "Events", onEvent
OPENWINDOW quiet, 320, 10, 200, 150, 0x10, 0, "Quiet", onEvent
END
SUB onEvent
  IF @EVT_CODE = 2
    destroyed = destroyed + 1
  ENDIF
  IF @EVT_CODE = 0x8009
    sizes = sizes + 1
  ENDIF
  IF @EVT_CODE = 0x401
    MOVEWINDOW w, 20, 20, 310, 210
    afterCode = @EVT_CODE
    afterW = @EVT_WPARAM
    afterL = @EVT_LPARAM
    afterObj = @EVT_WINDOW
  ENDIF
  IF @EVT_CODE = 0x403
    CLOSEWINDOW @EVT_WINDOW
  ENDIF
  IF @EVT_CODE = want
    seen = seen + 1
    code = @EVT_CODE
    wp = @EVT_WPARAM
    lp = @EVT_LPARAM
    ex = @EVT_X
    ey = @EVT_Y
    obj = @EVT_WINDOW
    notify = @EVT_NOTIFY
    ctl = @EVT_CONTROL
    menu = @EVT_MENU
  ENDIF
  IF @EVT_CODE = resultFor
    RETURN resultValue
  ENDIF
  RETURN
)";

class EventDelivery : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kRecorder), 0);
        ASSERT_NE(hwnd("w"), nullptr);
        ASSERT_NE(hwnd("quiet"), nullptr);
        // resultFor -1 matches no event code the tests send, so the handler returns no value until
        // a case arms it.
        setInt("resultFor", -1);
    }
    // Arms the recorder for events of code want.
    void expectEvent(std::uint32_t want) {
        setInt("want", static_cast<std::int32_t>(want));
        setInt("seen", 0);
    }
};

// A slot holding kAny is not compared.
constexpr std::int32_t kAny = 0x7FFFFFFF;

// The code the handler sees can differ from the message sent: WM_SIZE arrives as
// kSizeEventMessage, and WM_COMMAND as kMenuEventMessage with a zero lParam or as
// kControlEventMessage with a control's handle.
struct SlotCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::uint32_t code;  // entry 0 as the handler sees it
    std::int32_t wp, lp, x, y, notify, control;
};

TEST_F(EventDelivery, HandlerSeesTheSlotsOfEachKindOfMessage) {
    HWND w = hwnd("w");
    // A control id minus kControlIdOffset is the control number the handler sees: kControlIdOffset
    // + 9 reads as 9, and + 3 as 3 for the button.
    NMHDR header{w, static_cast<UINT_PTR>(kControlIdOffset + 9), static_cast<UINT>(NM_CLICK)};
    // Mouse messages split lParam into x and y: MAKELPARAM(30, 40) gives 30 and 40. For WM_HSCROLL
    // the handler's wParam holds only the low word, SB_THUMBPOSITION, lParam holds the high word
    // 55, and the control is 0.
    const SlotCase cases[] = {
        {"mouse move", WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(30, 40), WM_MOUSEMOVE, MK_SHIFT, MK_SHIFT, 30, 40, kAny, kAny},
        {"left down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(31, 41), WM_LBUTTONDOWN, MK_LBUTTON, MK_LBUTTON, 31, 41, kAny, kAny},
        {"left up", WM_LBUTTONUP, 0, MAKELPARAM(32, 42), WM_LBUTTONUP, 0, 0, 32, 42, kAny, kAny},
        {"left double", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(33, 43), WM_LBUTTONDBLCLK, MK_LBUTTON, MK_LBUTTON, 33, 43, kAny, kAny},
        {"right down", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(34, 44), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MK_RBUTTON | MK_CONTROL, 34, 44, kAny, kAny},
        {"right up", WM_RBUTTONUP, 0, MAKELPARAM(35, 45), WM_RBUTTONUP, 0, 0, 35, 45, kAny, kAny},
        {"right double", WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(36, 46), WM_RBUTTONDBLCLK, MK_RBUTTON, MK_RBUTTON, 36, 46, kAny, kAny},
        {"key down", WM_KEYDOWN, 'A', 0x001E0001, WM_KEYDOWN, 'A', 0x001E0001, 0, 0, kAny, kAny},
        {"character", WM_CHAR, 'a', 0x001E0001, WM_CHAR, 'a', 0x001E0001, 0, 0, kAny, kAny},
        {"timer", WM_TIMER, 7, 0, WM_TIMER, 7, 0, 0, 0, kAny, kAny},
        {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100), kSizeEventMessage, SIZE_RESTORED, kAny, 0, 0, kAny, kAny},
        {"menu command", WM_COMMAND, kControlIdOffset + 5, 0, kMenuEventMessage, kControlIdOffset + 5, 0, 0, 0, kAny, kAny},
        {"button click", WM_COMMAND, MAKEWPARAM(kControlIdOffset + 3, BN_CLICKED), reinterpret_cast<LPARAM>(w),
         kControlEventMessage, MAKEWPARAM(kControlIdOffset + 3, BN_CLICKED), kAny, 0, 0, BN_CLICKED, 3},
        {"notification", WM_NOTIFY, kControlIdOffset + 9, reinterpret_cast<LPARAM>(&header), kControlEventMessage,
         kControlIdOffset + 9, kAny, 0, 0, static_cast<std::int32_t>(NM_CLICK), 9},
        {"window scroll bar", WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 55), 0, WM_HSCROLL, SB_THUMBPOSITION, 55, 0, 0, kAny, 0},
    };
    // SendMessageA runs the handler before it returns, so the slots can be read straight after.
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectEvent(c.code);
        ::SendMessageA(w, c.message, c.wParam, c.lParam);
        ASSERT_GE(intOf("seen"), 1);
        EXPECT_EQ(intOf("code"), static_cast<std::int32_t>(c.code));
        if (c.wp != kAny) EXPECT_EQ(intOf("wp"), c.wp);
        if (c.lp != kAny) EXPECT_EQ(intOf("lp"), c.lp);
        EXPECT_EQ(intOf("ex"), c.x);
        EXPECT_EQ(intOf("ey"), c.y);
        if (c.notify != kAny) EXPECT_EQ(intOf("notify"), c.notify);
        if (c.control != kAny) EXPECT_EQ(intOf("ctl"), c.control);
        // Every kind of event names the window it came to, as objectWord gives it.
        EXPECT_EQ(intOf("obj"), objectWord("w"));
    }
    // Between deliveries the slots are empty again, but for the last menu command.
    for (int entry : {0, 1, 2, 3, 4, 47, 63, 72}) EXPECT_EQ(k.constants[entry], 0u) << "entry " << entry;
    // The menu command's 5 stays in the menu entry after the later cases, and the scroll case,
    // recorded last, still copied 5 from @EVT_MENU.
    EXPECT_EQ(k.constants[kEventMenuConstant], 5u);
    EXPECT_EQ(intOf("menu"), 5);
}

TEST_F(EventDelivery, PaintWithoutSurfaceAndEraseReachTheProgram) {
    // quiet was opened with style 0x10 and has no surface, so its WM_PAINT goes to the handler
    // with wParam and lParam 0.
    expectEvent(WM_PAINT);
    ::InvalidateRect(hwnd("quiet"), nullptr, FALSE);
    ::UpdateWindow(hwnd("quiet"));
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("wp"), 0);
    EXPECT_EQ(intOf("lp"), 0);
    EXPECT_EQ(intOf("obj"), objectWord("quiet"));

    // A window with a surface paints from it: the program never sees 15 for it.
    ::InvalidateRect(hwnd("w"), nullptr, FALSE);
    // want is still WM_PAINT, so any delivery for `w` would raise seen above 0.
    setInt("seen", 0);
    ::UpdateWindow(hwnd("w"));
    EXPECT_EQ(intOf("seen"), 0);

    // Erasing, asked for by TRUE in the next InvalidateRect, reaches the program even for a window
    // with a surface.
    expectEvent(kEraseEventMessage);
    ::InvalidateRect(hwnd("w"), nullptr, TRUE);
    ::UpdateWindow(hwnd("w"));
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("wp"), 0);
}

TEST_F(EventDelivery, CloseBoxRaisesACloseRequestAtTheNextWaitAndClosesNothing) {
    HWND w = hwnd("w");
    expectEvent(WM_CLOSE);
    ::SendMessageA(w, WM_CLOSE, 0, 0);
    // WM_CLOSE itself reaches the handler at once.
    EXPECT_EQ(intOf("seen"), 1);
    // Arming for the close request shows it has not been delivered yet; it only comes out of a
    // wait pass.
    expectEvent(kCloseRequestMessage);
    EXPECT_EQ(intOf("seen"), 0);
    // One pass handles at most one message of the program's windows: a person's wait loop.
    for (int pass = 0; pass < 50 && intOf("seen") == 0; ++pass) ASSERT_EQ(statement("WAITEVENT 1"), 0);
    EXPECT_EQ(intOf("seen"), 1);
    EXPECT_EQ(intOf("obj"), objectWord("w"));
    // After the request was handled the window still exists: nothing was closed.
    EXPECT_TRUE(::IsWindow(w));
}

TEST_F(EventDelivery, NestedDeliveryLeavesTheOuterHandlersSlots) {
    // The handler's 0x401 branch calls MOVEWINDOW, whose resize events run the handler again
    // before the outer call reads its slots.
    setInt("sizes", 0);
    ::SendMessageA(hwnd("w"), 0x401, 11, 22);
    EXPECT_GT(intOf("sizes"), 0) << "the move inside the handler delivered its own events";
    // After those nested deliveries the outer slots still read 0x401, 11 and 22 and the same
    // window.
    EXPECT_EQ(intOf("afterCode"), 0x401);
    EXPECT_EQ(intOf("afterW"), 11);
    EXPECT_EQ(intOf("afterL"), 22);
    EXPECT_EQ(intOf("afterObj"), objectWord("w"));
}

struct ResultCase {
    const char* name;
    UINT message;
    bool answered;         // the handler returns 1234 for it
    LRESULT expected;
};

// A handler result only replaces the message result where the message is not mapped to an event.
// For WM_GETTEXTLENGTH without a result, the default answers 6, the length of the title "Events".
// WM_KEYDOWN gives 0 even though the handler returns 1234.
TEST_F(EventDelivery, HandlersIntResultIsTheMessageResult) {
    HWND w = hwnd("w");
    const ResultCase cases[] = {
        {"own message", 0x402, true, 1234},
        {"unmapped message: the result suppresses the default", WM_GETTEXTLENGTH, true, 1234},
        {"unmapped message, no result: the default answers", WM_GETTEXTLENGTH, false, 6},
        {"mapped message: the default runs whatever the handler gives", WM_KEYDOWN, true, 0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An unanswered case sets resultFor to -1, so the handler returns nothing for the message.
        setInt("resultFor", c.answered ? static_cast<std::int32_t>(c.message) : -1);
        setInt("resultValue", 1234);
        EXPECT_EQ(::SendMessageA(w, c.message, 0, 0), c.expected);
    }
}

TEST_F(EventDelivery, HandlerClosesItsOwnWindow) {
    HWND w = hwnd("w");
    // destroyed counts code 2, WM_DESTROY, which the closing window must still deliver once.
    setInt("destroyed", 0);
    ::SendMessageA(w, 0x403, 0, 0);
    // CLOSEWINDOW inside the handler destroys the window before SendMessageA returns.
    EXPECT_FALSE(::IsWindow(w));
    EXPECT_EQ(window("w"), nullptr) << "the variable that held it is empty";
    EXPECT_EQ(intOf("destroyed"), 1) << "its last event";
    // The event-window entry is cleared after the delivery, even though the window it named is
    // gone.
    EXPECT_EQ(k.constants[kWindowConstant], 0u);
    // The variable can open a window again.
    EXPECT_EQ(statement("OPENWINDOW w, 0, 0, 100, 100, 0, 0, \"Again\", onEvent"), 0);
    EXPECT_TRUE(::IsWindow(hwnd("w")));
}

using WindowRuns = WindowProgram;

TEST_F(WindowRuns, ErrorInAHandlerShowsTheHandlersLineAndEndsTheRun) {
    const int code = run(R"(DIM w : WINDOW
DIM n : INT
OPENWINDOW w, 0, 0, 100, 100, 0, 0, "Failing", onEvent
SETTIMER w, 20
WAITFOR 0
END
SUB onEvent
  IF @EVT_CODE = 0x113
    n = 1 / 0
  ENDIF
  RETURN
)");
    EXPECT_EQ(code, 8);
    EXPECT_EQ(k.reportedLine, 9);
    // One report box is shown.
    EXPECT_EQ(host.boxes.size(), 1u);
    ASSERT_NE(window("w"), nullptr);
    // The variable still holds its window object, but the report has destroyed the native window
    // behind it.
    EXPECT_EQ(window("w")->hwnd(), nullptr) << "the error report destroys the program's windows";
}

}  // namespace
}  // namespace kestrun::test
