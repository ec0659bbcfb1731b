// The event wait, the conditional wait and timers, in whole runs: programs that wait for their
// events, are closed through the close box, or never wait at all.
#include <chrono>
#include <thread>

#include "time_scale.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

using Clock = std::chrono::steady_clock;
using EventWait = WindowProgram;

long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST_F(EventWait, TimersTickUntilKilledAndRestartWithTheNewInterval) {
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(run(R"(DIM w : WINDOW
DIM ticks : INT
DIM other : INT
OPENWINDOW w, 0, 0, 120, 80, 0, 0, "Timers", onEvent
SETTIMER w, 100000
SETTIMER w, 20
SETTIMER w, 30, 2
WAITFOR ticks >= 3
KILLTIMER w
KILLTIMER w, 2
END
SUB onEvent
  IF @EVT_CODE = @MSG_TIMER
    IF @EVT_WPARAM = 1 THEN ticks = ticks + 1
    IF @EVT_WPARAM = 2 THEN other = other + 1
  ENDIF
  RETURN
)"),
              0);
    EXPECT_LT(millisecondsSince(start), scaled(5000)) << "the first timer was restarted with 20 ms";
    EXPECT_EQ(intOf("ticks"), 3);
    const std::int32_t other = intOf("other");
    EXPECT_GE(other, 1) << "a second id is a timer of its own";
    // Killed timers stay quiet.
    ::Sleep(static_cast<DWORD>(scaled(150)));
    pumpMessages();
    EXPECT_EQ(intOf("ticks"), 3);
    EXPECT_EQ(intOf("other"), other);
}

// A handler runs inside the waiting statement, yet keeps string lengths as program lines do: a
// string measured, shortened through a pointer and appended to inside the handler, then read
// again after the wait, shows each new end.
TEST_F(EventWait, HandlersSeeEveryNewEndOfAString) {
    ASSERT_EQ(run(R"(DIM w : WINDOW
DIM ticks : INT
DIM s, a, b, c, d : STRING
DIM p : POINTER
s = "abcdefgh"
a = MID(s, 6, 1)
OPENWINDOW w, 0, 0, 120, 80, 0, 0, "Lengths", onEvent
SETTIMER w, 10
WAITFOR ticks >= 2
KILLTIMER w
d = MID(s, 6, 1)
END
SUB onEvent
  IF @EVT_CODE = @MSG_TIMER
    ticks = ticks + 1
    IF ticks = 1
      b = MID(s, 6, 1)
      p = s
      #p = "ab"
      c = MID(s, 6, 1)
      s = s + "XYZWVU"
    ENDIF
  ENDIF
  RETURN
)"),
              0);
    EXPECT_EQ(textOf("a"), "f");
    EXPECT_EQ(textOf("b"), "f");
    EXPECT_EQ(textOf("c"), "");
    EXPECT_EQ(textOf("d"), "W");
}

TEST_F(EventWait, WithAnArgumentTheWaitReturnsAtOnceWithoutItSleepsUntilAMessage) {
    ASSERT_EQ(run("DIM w : WINDOW\nOPENWINDOW w, 0, 0, 120, 80, 0, 0, \"Wait\", onEvent\nEND\nSUB onEvent\n  RETURN\n"), 0);
    pumpMessages();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(statement("WAITEVENT 1"), 0);
    EXPECT_LT(millisecondsSince(start), scaled(500));

    // Without an argument each pass sleeps until a message arrives: waiting for one posted 200 ms
    // later takes a few passes, not the thousands a busy loop would make.
    HWND w = hwnd("w");
    std::thread poster([w] {
        ::Sleep(200);
        ::PostMessageA(w, WM_USER + 5, 0, 0);
    });
    start = Clock::now();
    int passes = 0;
    MSG posted;
    while (millisecondsSince(start) < scaled(5000)) {
        ASSERT_EQ(statement("WAITEVENT"), 0);
        ++passes;
        if (millisecondsSince(start) >= 200 && !::PeekMessageA(&posted, w, WM_USER + 5, WM_USER + 5, PM_NOREMOVE)) break;
    }
    poster.join();
    EXPECT_GE(millisecondsSince(start), 150);
    EXPECT_LT(passes, 50);
}

TEST_F(EventWait, CloseBoxEndsAProgramThatClosesItsWindowOnTheRequest) {
    // A person closes the window while the program waits: the close request reaches the handler,
    // which closes the window through the event-window constant and ends the wait.
    std::thread person([] {
        HWND found = nullptr;
        for (long i = 0; i < scaled(200) && !found; ++i) {
            ::Sleep(20);
            found = ::FindWindowA(nullptr, "Close me");
        }
        if (found) ::PostMessageA(found, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    const int code = run(R"(DIM w : WINDOW
DIM running : INT
DIM closes : INT
running = 1
OPENWINDOW w, 0, 0, 160, 100, 0, 0, "Close me", onEvent
WAITFOR running = 0
END
SUB onEvent
  IF @EVT_CODE = @MSG_CLOSE
    closes = closes + 1
    CLOSEWINDOW @EVT_WINDOW
    running = 0
  ENDIF
  RETURN
)");
    person.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(intOf("closes"), 1);
    EXPECT_EQ(window("w"), nullptr);
    EXPECT_EQ(::FindWindowA(nullptr, "Close me"), nullptr);
}

// A window of the thread that is not the program's: on WM_USER it asks the program window in
// wParam to close, as the close box's own handling does. The wait's thread pump dispatches its
// message, and the close request reaches the program's handler there.
LRESULT CALLBACK askToClose(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    ::SendMessageA(reinterpret_cast<HWND>(wParam), WM_CLOSE, 0, 0);
    return 0;
}

TEST_F(EventWait, AHandlerRunByTheThreadPumpEndsTheWaitWithoutAnotherMessage) {
    ASSERT_EQ(run(R"(DIM w : WINDOW
DIM running : INT
running = 1
OPENWINDOW w, 0, 0, 160, 100, 0, 0, "Closed while pumping", onEvent
END
SUB onEvent
  IF @EVT_CODE = @MSG_CLOSE
    CLOSEWINDOW @EVT_WINDOW
    running = 0
  ENDIF
  RETURN
)"),
              0);
    pumpMessages();
    WNDCLASSA closerClass{};
    closerClass.lpfnWndProc = askToClose;
    closerClass.hInstance = ::GetModuleHandleA(nullptr);
    closerClass.lpszClassName = "KestrunTestAskToClose";
    ::RegisterClassA(&closerClass);
    HWND closer = ::CreateWindowA(closerClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  closerClass.hInstance, nullptr);
    ASSERT_NE(closer, nullptr);
    ::PostMessageA(closer, WM_USER, reinterpret_cast<WPARAM>(hwnd("w")), 0);
    // A pass that slept after its pump would wait for this timer (nothing else comes).
    const UINT_PTR wakeUp = ::SetTimer(nullptr, 0, static_cast<UINT>(scaled(3000)), nullptr);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(statement("WAITFOR running = 0"), 0);
    EXPECT_LT(millisecondsSince(start), scaled(1500));
    ::KillTimer(nullptr, wakeUp);
    ::DestroyWindow(closer);
    EXPECT_EQ(window("w"), nullptr);
}

TEST_F(EventWait, ProgramThatNeverWaitsEndsCleanlyAndItsWindowsGo) {
    ASSERT_EQ(run("DIM w : WINDOW\nDIM v : WINDOW\nOPENWINDOW w, 0, 0, 120, 80, 0, 0, \"Left open\", onEvent\n"
                  "OPENWINDOW v, 0, 0, 120, 80, 0x10, w, \"Child\", onEvent\nEND\nSUB onEvent\n  RETURN\n"),
              0);
    HWND w = hwnd("w");
    HWND v = hwnd("v");
    ASSERT_TRUE(::IsWindow(w));
    EXPECT_TRUE(host.boxes.empty());
    k.releaseProgram();
    EXPECT_FALSE(::IsWindow(w));
    EXPECT_FALSE(::IsWindow(v));
}

TEST_F(EventWait, ManyWindowsAreAllServed) {
    // More windows than a wait pass would keep in a fixed table: a close request for the oldest
    // still arrives.
    ASSERT_EQ(run(R"(DIM ws[60] : WINDOW
DIM closed : INT
FOR i, 0, 59
  OPENWINDOW ws[i], i, i, 60, 40, 0x40, 0, "Many", onEvent
NEXT i
END
SUB onEvent
  IF @EVT_CODE = @MSG_CLOSE
    closed = closed + 1
    CLOSEWINDOW @EVT_WINDOW
  ENDIF
  RETURN
)"),
              0);
    HWND oldest = hwnd("ws[0]");
    ASSERT_TRUE(::IsWindow(oldest));
    ::PostMessageA(oldest, WM_CLOSE, 0, 0);
    for (int pass = 0; pass < 400 && intOf("closed") == 0; ++pass) ASSERT_EQ(statement("WAITEVENT 1"), 0);
    EXPECT_EQ(intOf("closed"), 1);
    EXPECT_FALSE(::IsWindow(oldest));
    EXPECT_EQ(window("ws[0]"), nullptr);
}

}  // namespace
}  // namespace kestrun::test
