// Dialogs: modal dialogs ended from their own handler, modeless dialogs and their events, the
// coloured controls' painted colours, the statements' errors, and no handle left behind over
// hundreds of showings.
#include <windows.h>

#include <cstring>
#include <string>

#include "color_control.h"
#include "kestrun_dlg.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

// A dialog with an edit box (1) and a push button (2). The handler records the event slots of
// the events whose code is `want`, fills the edit box at initialisation, and, when `closeOnInit`
// is set, ends the dialog there with `ends`; a timer (id 7) started at initialisation ends it
// with `ends` otherwise (`badClose` makes it close without a value: an error in the handler).
const char kDialogProgram[] = R"(DIM d : DIALOG
DIM r : INT
DIM want : INT
DIM seen : INT
DIM code : INT
DIM wp : INT
DIM lp : INT
DIM obj : INT
DIM notify : UINT
DIM ctl : INT
DIM closes : INT
DIM inits : INT
DIM ends : INT
DIM closeOnInit : INT
DIM useTimer : INT
DIM badClose : INT
DIM text : STRING
DIM other : DIALOG
DIM win : WINDOW
DIM n : INT
DIM w : INT
DIALOGCREATE d, 10, 10, 240, 160, 0xC80000, 0, "Form", onDialog
ADDCONTROLS d, "E,,10,10,200,22,0x10000,1", "B,Go,10,40,80,24,0x10000,2"
END
SUB onDialog
  IF @EVT_CODE = 0x110
    inits = inits + 1
    SETCONTROLTEXT d, 1, "typed"
    IF closeOnInit THEN DIALOGCLOSE d, ends
    IF useTimer THEN SETTIMER d, 10, 7
  ENDIF
  IF @EVT_CODE = 0x113
    KILLTIMER d, 7
    text = GETCONTROLTEXT(d, 1)
    IF badClose THEN DIALOGCLOSE d
    DIALOGCLOSE d, ends
  ENDIF
  IF @EVT_CODE = 0x8002
    closes = closes + 1
  ENDIF
  IF @EVT_CODE = want
    seen = seen + 1
    code = @EVT_CODE
    wp = @EVT_WPARAM
    lp = @EVT_LPARAM
    obj = @EVT_WINDOW
    notify = @EVT_NOTIFY
    ctl = @EVT_CONTROL
  ENDIF
  RETURN
)";

class DialogPrograms : public WindowProgram {
protected:
    CKestrunDlg* dialog(const std::string& name) {
        Variable* v = variable(name);
        if (!v || v->type != TypeDialog || !v->data) return nullptr;
        std::uint32_t word;
        std::memcpy(&word, v->data, sizeof word);
        return reinterpret_cast<CKestrunDlg*>(static_cast<std::uintptr_t>(word));
    }
    HWND dialogWindow() { return dialog("d")->hwnd(); }
    HWND item(int programId) { return ::GetDlgItem(dialogWindow(), programId + kControlIdOffset); }
    std::int32_t dialogWord() { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(dialog("d"))); }
    std::string itemText(int programId) {
        char text[64] = {};
        ::GetWindowTextA(item(programId), text, sizeof text);
        return text;
    }
};

class Dialogs : public DialogPrograms {
protected:
    void SetUp() override {
        DialogPrograms::SetUp();
        ASSERT_EQ(run(kDialogProgram), 0);
        ASSERT_NE(dialog("d"), nullptr);
    }
};

// ---- Modal dialogs --------------------------------------------------------------------------------

struct ModalCase {
    std::int32_t ends;
    std::int32_t result;
};

TEST_F(Dialogs, ModalDialogEndedByItsTimerReturnsTheCloseValue) {
    // Values above 2024 come back less 2024 (a control's platform id gives the program's id).
    const ModalCase cases[] = {{5, 5}, {2030, 6}, {2024, 2024}, {2025, 1}, {0, 0}, {-3, -3}};
    setInt("useTimer", 1);
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.ends);
        setInt("ends", c.ends);
        ASSERT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 0);
        EXPECT_EQ(intOf("r"), c.result);
        EXPECT_EQ(textOf("text"), "typed") << "the handler read the edit box while the loop ran";
        EXPECT_EQ(dialogWindow(), nullptr) << "the window went with the loop";
    }
    EXPECT_EQ(intOf("inits"), 6) << "each showing made a new window from the template";
}

TEST_F(Dialogs, ModalDialogEndedDuringItsInitialisation) {
    setInt("closeOnInit", 1);
    setInt("ends", 9);
    ASSERT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 0);
    EXPECT_EQ(intOf("r"), 9);
}

// A key arrives while the modal loop runs: the test's own timer posts it to the edit box.
WPARAM keyToPost = 0;
void CALLBACK postKey(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND dialogWindow = ::FindWindowA("#32770", "Form");
    HWND edit = dialogWindow ? ::GetDlgItem(dialogWindow, 1 + kControlIdOffset) : nullptr;
    if (edit) ::PostMessageA(edit, WM_KEYDOWN, keyToPost, 0);
}

TEST_F(Dialogs, EnterAndEscapeEndAModalDialogWithOkAndCancel) {
    const struct {
        WPARAM key;
        std::int32_t result;
    } cases[] = {{VK_RETURN, 1}, {VK_ESCAPE, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        keyToPost = c.key;
        ::SetTimer(nullptr, 0, 50, postKey);
        ASSERT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 0);
        EXPECT_EQ(intOf("r"), c.result);
    }
    EXPECT_EQ(intOf("closes"), 0) << "a modal dialog's cancel is no close request";
}

TEST_F(Dialogs, FailingHandlerEndsTheModalDialogAndStopsTheRun) {
    setInt("useTimer", 1);
    setInt("badClose", 1);
    EXPECT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 56);
    EXPECT_EQ(dialogWindow(), nullptr);
}

// ---- Modeless dialogs -----------------------------------------------------------------------------

TEST_F(Dialogs, ModelessDialogEventsReachTheHandlerWithControlIdAndNotification) {
    ASSERT_EQ(statement("r = DIALOGSHOWMODELESS(d)"), 0);
    EXPECT_EQ(intOf("r"), 0);
    ASSERT_NE(dialogWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialogWindow()));
    EXPECT_EQ(k.objectList.head(), dialog("d")) << "the newest object of the list";

    // The click takes the focus from the edit box (its notification comes first), then clicks.
    setInt("want", 0x8004);
    ::SendMessageA(item(2), BM_CLICK, 0, 0);
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("code"), 0x8004);
    EXPECT_EQ(intOf("ctl"), 2);
    EXPECT_EQ(intOf("notify"), BN_CLICKED);
    EXPECT_EQ(intOf("obj"), dialogWord());

    setInt("seen", 0);
    ::SetWindowTextA(item(1), "changed");
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("ctl"), 1);
    EXPECT_EQ(intOf("notify"), EN_CHANGE);

    // Sizing is 0x8009 with the dialog in lParam and 0 in wParam.
    setInt("want", 0x8009);
    setInt("seen", 0);
    ::SetWindowPos(dialogWindow(), nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("wp"), 0);
    EXPECT_EQ(intOf("lp"), dialogWord());
}

TEST_F(Dialogs, ModelessEscapeIsACloseRequestAndEnterDoesNothing) {
    ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
    HWND window = dialogWindow();
    // Escape typed into the edit box: the event wait takes it for the dialog and its keyboard
    // handling turns it into Cancel.
    ::SetFocus(item(1));
    setInt("want", 0x8002);
    ::PostMessageA(item(1), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(statement("WAITEVENT 1"), 0);
    EXPECT_EQ(intOf("closes"), 1);
    EXPECT_EQ(intOf("obj"), 0) << "a dialog's close request names no window";
    EXPECT_EQ(dialogWindow(), window) << "the dialog stays until the program closes it";
    ::PostMessageA(item(1), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(statement("WAITEVENT 1"), 0);
    EXPECT_TRUE(::IsWindow(window)) << "Enter does not end a modeless dialog";

    ASSERT_EQ(statement("DIALOGCLOSE d"), 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(dialogWindow(), nullptr);
    EXPECT_NE(k.objectList.head(), dialog("d"));
    EXPECT_NE(dialog("d"), nullptr) << "the object stays with its variable";
}

TEST_F(Dialogs, ShownTwiceWithoutClosingKeepsOneWindowAndCanBeShownAgainAfterClosing) {
    ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
    HWND first = dialogWindow();
    ASSERT_EQ(statement("r = DIALOGSHOWMODELESS(d)"), 0);
    EXPECT_EQ(intOf("r"), 0);
    EXPECT_EQ(dialogWindow(), first);
    // A modal showing cannot build the held template either.
    ASSERT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 0);
    EXPECT_EQ(intOf("r"), -1);
    ASSERT_EQ(statement("DIALOGCLOSE d"), 0);
    ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
    EXPECT_NE(dialogWindow(), nullptr);
    EXPECT_EQ(itemText(1), "typed");
}

// ---- Errors -------------------------------------------------------------------------------------

struct ErrorCase {
    const char* line;
    int error;
};

TEST_F(Dialogs, StatementErrors) {
    const ErrorCase cases[] = {
        {"DIALOGCREATE other, 0, 0, 100, 100, 0, 0, \"x\"", 56},
        {"DIALOGCREATE other, 0, 0, 100, 100, 0, 0, \"x\", onDialog, 1", 56},
        {"DIALOGCREATE d, 0, 0, 100, 100, 0, 0, \"x\", onDialog", 26},
        {"DIALOGCREATE n, 0, 0, 100, 100, 0, 0, \"x\", onDialog", 14},
        {"DIALOGCREATE other, 0, 0, 100, 100, 0, 0, \"x\", n", 14},
        {"r = DIALOGSHOWMODAL(other)", 25},
        {"r = DIALOGSHOWMODAL(\"text\")", 56},
        {"r = DIALOGSHOWMODELESS(other)", 25},
        {"DIALOGCLOSE d", 56},
        {"DIALOGCLOSE", 56},
        {"DIALOGCLOSE d, 1, 2", 56},
        {"DIALOGCLOSE other, 1", 25},
        {"DIALOGCLOSE 12345, 1", 14},
        {"CENTERWINDOW d, 1", 56},
        {"CENTERWINDOW win", 25},
        {"ADDCONTROLS other, \"B,x,0,0,1,1,0,5\"", 25},
        {"ADDCONTROLS d, \"B,x,0,0,1,1,0,1\"", 68},
        {"ADDCONTROLS d, \"B,x,0,0,1,1,0,0\"", 41},
        {"ADDCONTROLS d, \"B,x,0,0,1,1,0\"", 1},
        {"ADDCONTROLS d, \"Bx0,0,1,1,0,9\"", 1},
        {"r = GETCONTROLTEXT(d, 1)", 30},
        {"r = GETCONTROLTEXT(d)", 56},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;
    // Nothing was made by the refused creations.
    EXPECT_EQ(dialog("other"), nullptr);
    // The parent may be anything that is no window: the dialog just has none.
    EXPECT_EQ(statement("DIALOGCREATE other, 0, 0, 100, 100, 0, \"text\", \"x\", onDialog"), 0);
    EXPECT_NE(dialog("other"), nullptr);
    EXPECT_EQ(dialog("other")->parentWindow, nullptr);
}

TEST_F(Dialogs, ControlDescriptionificationsAddTemplateItems) {
    setInt("w", 50);
    // Letters in either case, numbers as expressions, ids offset by 2024, styles by type, the
    // numbers after the sixth evaluated and ignored, a letter of no type an item of no class.
    ASSERT_EQ(statement("ADDCONTROLS d, \"c,Tick,0,0,w*2,20,0,3,1,2,3\", \"re,,0,0,10,10,0x80000,4\", "
                        "\"Lv,,0,0,10,10,0,5\", \"X,none,0,0,10,10,0,6\""),
              0);
    const auto& t = dialog("d")->templateBuilder;
    const dialogs::DialogItemTemplate* check = t.findItem(3 + kControlIdOffset, false);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->style, 0x50000003u) << "child, visible, automatic check box";
    EXPECT_EQ(check->cx, dialog("d")->unitsAcross(100));
    const dialogs::DialogItemTemplate* rich = t.findItem(4 + kControlIdOffset, false);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->style, static_cast<std::uint32_t>(WS_CHILD)) << "0x80000 makes it start hidden";
    EXPECT_EQ(rich->className[0], 'R');
    EXPECT_EQ(t.findItem(5 + kControlIdOffset, false)->className[0], 'S') << "SysListView32";
    EXPECT_EQ(t.findItem(6 + kControlIdOffset, false)->className.size(), 1u) << "no class";
    EXPECT_EQ(t.itemCount(), 6);
}

// ---- Colours --------------------------------------------------------------------------------------

// One control of each kind that paints with the colour answers, its colours, and a point of its
// client area that shows the background.
struct ColourCase {
    const char* item;
    int id;
    POINT background;
};

TEST_F(DialogPrograms, EachControlClassPaintsWithItsColours) {
    ASSERT_EQ(run(R"(DIM c : DIALOG
DIALOGCREATE c, 0, 0, 420, 330, 0xC80000, 0, "Colours", onColours
ADDCONTROLS c, "B,WWWW,10,10,120,40,0,1", "C,WWWW,10,60,120,24,0,2", "R,WWWW,10,90,120,24,0,3", "E,,10,120,120,30,0,4", "L,,10,160,120,60,0,5", "S,,150,10,200,24,0,6", "M,,150,40,120,80,1,7", "T,WWWW,150,130,120,30,0,8", "RE,,150,170,120,40,0x800000,9"
END
SUB onColours
  RETURN
)"),
              0);
    Variable* v = variable("c");
    ASSERT_NE(v, nullptr);
    std::uint32_t word;
    std::memcpy(&word, v->data, sizeof word);
    auto* colours = reinterpret_cast<CKestrunDlg*>(static_cast<std::uintptr_t>(word));
    ASSERT_EQ(statement("DIALOGSHOWMODELESS c"), 0);
    HWND window = colours->hwnd();
    ASSERT_NE(window, nullptr);
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    const COLORREF back = RGB(200, 30, 40), text = RGB(0, 0, 255);
    const ColourCase cases[] = {
        {"push button", 1, {6, 6}},   {"check box", 2, {115, 12}}, {"radio button", 3, {115, 12}},
        {"edit box", 4, {100, 10}},   {"list box", 5, {60, 30}},   {"scroll bar", 6, {100, 12}},
        {"combo box", 7, {60, 50}},   {"static", 8, {110, 5}},     {"rich edit", 9, {100, 25}},
    };
    for (const ColourCase& c : cases) {
        const std::string id = std::to_string(c.id);
        ASSERT_EQ(statement("CONTROLSETCOLOURS c, " + id + ", RGB(0, 0, 255), RGB(200, 30, 40)"), 0) << c.item;
        if (c.id == 4 || c.id == 9) {
            ASSERT_EQ(statement("SETCONTROLTEXT c, " + id + ", \"WWWW\""), 0);
        }
        if (c.id == 5 || c.id == 7) {
            ASSERT_EQ(statement("LISTADDSTRING c, " + id + ", \"WWWW\""), 0);
        }
    }
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.item);
        HWND control = ::GetDlgItem(window, c.id + kControlIdOffset);
        ASSERT_NE(control, nullptr);
        // The combo box's list part is a window of its own.
        HWND painted = control;
        if (c.id == 7) {
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            ASSERT_TRUE(::GetComboBoxInfo(control, &info));
            painted = info.hwndList;
        }
        EXPECT_EQ(screenPixel(painted, c.background.x, c.background.y), back);
        if (c.id == 6 || c.id == 9) continue;  // no text; the rich edit's text keeps its own colour
        RECT r{};
        ::GetClientRect(painted, &r);
        int textPixels = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                if (screenPixel(painted, x, y) == text) ++textPixels;
        EXPECT_GT(textPixels, 5) << "text in the text colour";
    }

    // A scroll bar whose background is the system scroll-bar colour is left to the default.
    ASSERT_EQ(statement("CONTROLSETCOLOURS c, 6, 0, " + std::to_string(::GetSysColor(COLOR_SCROLLBAR))), 0);
    auto* bar = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(::GetDlgItem(window, 6 + kControlIdOffset)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->answerColourRequest(::GetDC(nullptr), WM_CTLCOLORSCROLLBAR - WM_CTLCOLORMSGBOX), nullptr);

    // Colours and fonts stay with the objects and are there again at the next showing.
    HFONT big = ::CreateFontA(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    auto* button = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(::GetDlgItem(window, 1 + kControlIdOffset)));
    ASSERT_NE(button, nullptr);
    button->setFont(big);
    ASSERT_EQ(statement("DIALOGCLOSE c"), 0);
    ASSERT_EQ(statement("DIALOGSHOWMODELESS c"), 0);
    window = colours->hwnd();
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
    HWND again = ::GetDlgItem(window, 1 + kControlIdOffset);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(again, WM_GETFONT, 0, 0)), big);
    EXPECT_EQ(screenPixel(again, 6, 6), back);
    // The big font's text runs taller than the dialog font's could (about 13 pixels).
    int top = -1, bottom = -1;
    RECT r{};
    ::GetClientRect(again, &r);
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            if (screenPixel(again, x, y) == text) {
                if (top < 0) top = y;
                bottom = y;
            }
    EXPECT_GE(bottom - top, 16);
}

// ---- Handles --------------------------------------------------------------------------------------

TEST_F(DialogPrograms, FiveHundredShowingsLeaveNoGdiOrUserObjectBehind) {
    std::string source = kDialogProgram;
    source.insert(source.find("END\nSUB onDialog"),
                  "ADDCONTROLS d, \"C,Tick,10,70,100,20,0,3\", \"L,,10,100,100,40,0,4\", \"T,Label,120,70,80,20,0,5\", "
                  "\"M,,120,100,80,60,1,6\", \"RE,,10,150,100,30,0,7\"\n");
    ASSERT_EQ(run(source + R"(SUB makeOne
  DIM e : DIALOG
  DIALOGCREATE e, 0, 0, 200, 100, 0xC80000, 0, "Local", onLocal
  ADDCONTROLS e, "B,Local,10,10,80,24,0,1", "E,,10,40,80,20,0,2"
  DIALOGSHOWMODELESS e
  CONTROLSETCOLOURS e, 1, 0xFF, 0xFF00
  RETURN
SUB onLocal
  RETURN
)"),
              0);
    setInt("ends", 3);
    auto cycle = [&] {
        setInt("closeOnInit", 0);
        ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
        for (int id = 2; id <= 7; ++id) ASSERT_EQ(statement("CONTROLSETCOLOURS d, " + std::to_string(id) + ", 0xFF, 0xFF00"), 0);
        ASSERT_EQ(statement("LISTADDSTRING d, 4, \"item\""), 0);
        ::UpdateWindow(dialogWindow());
        ASSERT_EQ(statement("DIALOGCLOSE d"), 0);
        setInt("closeOnInit", 1);
        ASSERT_EQ(statement("r = DIALOGSHOWMODAL(d)"), 0);
        ASSERT_EQ(intOf("r"), 3);
        // A dialog in a subroutine's variable goes, window and all, when the subroutine returns.
        ASSERT_EQ(statement("GOSUB makeOne"), 0);
    };
    const HandleCounts growth = handleGrowth(cycle, 5, 500);
    EXPECT_LE(growth.gdi, 20);
    EXPECT_LE(growth.user, 20);
}

}  // namespace
}  // namespace kestrun::test
