// Controls in program windows: every kind made from its description, the control statements on
// each kind (and their errors on the kinds they do not apply to), list and combo contents, scroll
// bars, the general control command on list views, status bars and toolbars read back through the
// controls' own messages, the events controls report, and no handle left over many windows.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "color_control.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

// One window with a control of every kind. Ids: 1 push button, 2 check box, 3 radio button,
// 4 edit box, 5 list box (notifying its selection), 6 scroll bar, 7 combo box (drop-down list), 8 static text, 9 list view
// (report), 10 status bar, 11 rich edit, 12 extended-selection list box, 13 multi-column list box.
// The handler records the events whose code is `want`; a click on button 1 closes the window when
// `closeOnClick` is set.
const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM n : INT
DIM lo : INT
DIM hi : INT
DIM u : UINT
DIM f : FLOAT
DIM t : STRING
DIM want : INT
DIM seen : INT
DIM code : INT
DIM notify : UINT
DIM ctl : INT
DIM wantCtl : INT
DIM wp : INT
DIM lp : INT
DIM closeOnClick : INT
DIM ids[3] : INT
DIM edges[3] : INT
DIM words[3] : STRING
OPENWINDOW w, 20, 20, 520, 420, 0, 0, "Controls", onEvent
ADDCONTROLS w, "B,Push,10,10,80,24,0,1", "C,Check,10,40,80,24,0,2", "R,Radio,10,70,80,24,0,3"
ADDCONTROLS w, "E,Name,10,100,120,24,0,4", "L,,140,10,120,80,1,5", "S,,140,100,120,18,0,6"
ADDCONTROLS w, "M,,280,10,120,120,3,7", "T,Label,280,40,100,20,0,8", "LV,,10,140,240,120,1,9"
ADDCONTROLS w, "SW,,0,0,0,0,0,10", "RE,,280,140,200,60,0x800000,11", "L,,280,210,100,60,0x800,12"
ADDCONTROLS w, "L,,140,270,120,60,0x200,13"
END
SUB onEvent
  IF @EVT_CODE = 0x8004
    IF closeOnClick & @EVT_CONTROL = 1 THEN CLOSEWINDOW w
  ENDIF
  IF @EVT_CODE = want
    IF wantCtl = 0 | @EVT_CONTROL = wantCtl
      seen = seen + 1
      code = @EVT_CODE
      wp = @EVT_WPARAM
      lp = @EVT_LPARAM
      notify = @EVT_NOTIFY
      ctl = @EVT_CONTROL
    ENDIF
  ENDIF
  RETURN
)";

// Test fixture for program window controls. SetUp runs the program, which opens window w and fills
// it with one control of each kind. Each test then sends statements to those controls and reads
// the results back with the controls' own Win32 messages, so a check does not rely only on what
// the interpreter reports about itself.
class Controls : public WindowProgram {
protected:
    // The base SetUp comes first so the harness is ready before the program runs. The ASSERTs end
    // the test early if the program fails or w has no handle, because every later helper looks up
    // w's children.
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
    }
    // Program ids are shifted by kControlIdOffset in the window's child ids, so program id 5 is
    // looked up as child 5 + kControlIdOffset. A null result means no such control, and several
    // tests rely on that to show a control was never made.
    HWND control(int programId) { return ::GetDlgItem(hwnd("w"), programId + kControlIdOffset); }
    // The buffer starts zeroed, so a null handle or a failed call gives an empty name, and a
    // comparison then fails instead of reading garbage.
    std::string className(int programId) {
        char name[64] = {};
        ::GetClassNameA(control(programId), name, sizeof name);
        return name;
    }
    // Reads at most 255 characters of the window's text; longer texts are cut, which is enough for
    // the short labels used here.
    std::string windowText(HWND h) {
        char text[256] = {};
        ::GetWindowTextA(h, text, sizeof text);
        return text;
    }
    // The items of list box 5 (or 12, 13) or combo box 7, read with the control's own messages.
    std::vector<std::string> items(int programId) {
        // The message family follows the class name: "ComboBox" uses the CB_ messages and every
        // other class uses LB_. So this works for list boxes 5, 12 and 13 and for combo box 7.
        HWND list = control(programId);
        const bool combo = className(programId) == "ComboBox";
        std::vector<std::string> out;
        // If the count fails, LB_ERR / CB_ERR (-1) comes back and the loop runs zero times, giving
        // an empty vector.
        const LRESULT count = ::SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // Each item is read into a fresh zeroed 256-byte buffer, so an item whose text cannot
            // be read is pushed as "".
            char text[256] = {};
            ::SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // Text of column subItem in row item of list view 9: the row goes in wParam and the column in
    // the LVITEM. The buffer stays empty when the cell does not exist.
    std::string listViewText(int item, int subItem) {
        char text[256] = {};
        LVITEMA request{};
        request.iSubItem = subItem;
        request.pszText = text;
        request.cchTextMax = sizeof text;
        ::SendMessageA(control(9), LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&request));
        return text;
    }
    // A short alias for statement: it returns the interpreter's error number for the line, and 0
    // on success.
    int run1(const std::string& line) { return statement(line); }
};

// ---- Adding controls ------------------------------------------------------------------------------

TEST_F(Controls, EveryKindIsMadeAsItsClassWithItsStyleAndText) {
    // One row per control made by the program. styleBits and exStyleBits are masks that must be
    // fully present, while other bits may vary. text is the window text the description gave.
    const struct {
        int id;
        const char* className;
        DWORD styleBits;   // bits the control must have
        DWORD exStyleBits;
        const char* text;  // the window text it starts with
    } cases[] = {
        {1, "Button", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, "Push"},
        {2, "Button", BS_AUTOCHECKBOX, 0, "Check"},
        {3, "Button", BS_AUTORADIOBUTTON, 0, "Radio"},
        {4, "Edit", WS_BORDER, WS_EX_CLIENTEDGE, ""},
        {5, "ListBox", WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, WS_EX_CLIENTEDGE, ""},
        {6, "ScrollBar", WS_CHILD | WS_VISIBLE, 0, ""},
        // (a combo box takes its border off itself)
        {7, "ComboBox", CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT | CBS_DROPDOWNLIST, 0, ""},
        {8, "Static", WS_CHILD | WS_VISIBLE, 0, "Label"},
        {9, "SysListView32", LVS_REPORT, 0, ""},
        {10, "msctls_statusbar32", WS_CHILD | WS_VISIBLE, 0, ""},
        {11, "RichEdit", WS_BORDER, WS_EX_CLIENTEDGE, ""},
        {12, "ListBox", LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, ""},
    };
    // Each row checks one control: the class, the style masks, the starting text, and that the
    // control has a colouring object attached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        HWND h = control(c.id);
        ASSERT_NE(h, nullptr);
        // Class names are compared without regard to case, so the row's spelling need not match
        // the registered name's capitals.
        EXPECT_EQ(::_stricmp(className(c.id).c_str(), c.className), 0) << className(c.id);
        const DWORD style = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE));
        // The check is (style & bits) == bits, so every listed bit must be set. For example, a
        // push button needs WS_CHILD, WS_VISIBLE and BS_OWNERDRAW all at once.
        EXPECT_EQ(style & c.styleBits, c.styleBits) << std::hex << style;
        EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(h, GWL_EXSTYLE)) & c.exStyleBits, c.exStyleBits);
        EXPECT_EQ(windowText(h), c.text);
        // Every control made from a description has a CColorControl attached to its handle. The
        // colour and font tests below depend on this.
        EXPECT_NE(dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(h)), nullptr) << "a coloured control";
    }
    // The push button's rectangle is the description's, in client coordinates.
    RECT r{};
    ::GetWindowRect(control(1), &r);
    ::MapWindowPoints(nullptr, hwnd("w"), reinterpret_cast<POINT*>(&r), 2);
    // GetWindowRect gives screen coordinates, which MapWindowPoints turns into w's client
    // coordinates, so these compare directly with "B,Push,10,10,80,24": left 10, top 10, width 80,
    // height 24.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.bottom - r.top, 24);
    // A rich edit without border has no sunken edge.
    ASSERT_EQ(run1("ADDCONTROLS w, \"re,,0,300,50,20,0,30\""), 0);
    EXPECT_EQ(::GetWindowLongA(control(30), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

TEST_F(Controls, DescriptionsWithExpressionsHiddenControlsAndUnknownLetters) {
    // The width field is an expression: with n = 30, n*4 makes control 20 120 pixels wide, which
    // is checked below.
    setInt("n", 30);
    // Three descriptions in one statement: a lower-case letter with an expression width, a control
    // hidden by bit 0x80000, and the unknown letter x.
    ASSERT_EQ(run1("ADDCONTROLS w, \"b,Wide,5,300,n*4,20,0,20\", \"t,Hidden,5,330,50,20,0x80000,21\", "
                   "\"x,None,5,360,50,20,0,22\""),
              0);
    RECT r{};
    ::GetWindowRect(control(20), &r);
    EXPECT_EQ(r.right - r.left, 120);
    ASSERT_NE(control(21), nullptr);
    EXPECT_FALSE(::IsWindowVisible(control(21)));
    // Bit 0x80000 is used to hide the control and is taken out before the style is applied, so it
    // does not appear in GWL_STYLE.
    EXPECT_EQ(::GetWindowLongA(control(21), GWL_STYLE) & 0x80000, 0) << "the hiding bit is no style";
    EXPECT_EQ(control(22), nullptr) << "an unknown letter makes nothing and reports nothing";
    // SHOWWINDOW with a control id as its third argument acts on that control. Show command 5
    // (SW_SHOW) makes the hidden control 21 visible.
    ASSERT_EQ(run1("SHOWWINDOW w, 5, 21"), 0);
    EXPECT_TRUE(::IsWindowVisible(control(21)));
}

// Each line should fail with the interpreter's error number: 25 for a window not opened, 1 for a
// bad window argument or a malformed description, 41 for id 0, and 68 for an id already in use,
// including the second of two equal ids in one statement.
TEST_F(Controls, AddingControlsReportsEveryError) {
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"ADDCONTROLS empty, \"B,OK,0,0,10,10,0,40\"", 25},
        {"ADDCONTROLS n, \"B,OK,0,0,10,10,0,40\"", 1},
        {"ADDCONTROLS w, \"B,OK,0,0,10,10,0,0\"", 41},
        {"ADDCONTROLS w, \"B,Again,0,0,10,10,0,1\"", 68},
        {"ADDCONTROLS w, \"B,OK\"", 1},
        {"ADDCONTROLS w, \"B,OK,0,0,10,10,0\"", 1},
        {"ADDCONTROLS w, n", 1},
        {"ADDCONTROLS w, \"B,Kept,0,0,10,10,0,41\", \"B,Twice,0,0,10,10,0,41\"", 68},
    };
    // Every case runs on the same window, so a control made by an earlier line could change a
    // later result; the checks below look at what is left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run1(c.line), c.error);
    }
    // The duplicate id 1 did not replace the original push button, so its text is still "Push".
    EXPECT_EQ(windowText(control(1)), "Push") << "the first control of an id stays";
    // In the last case the first description was made before the duplicate failed, so the
    // statement has no rollback.
    EXPECT_EQ(windowText(control(41)), "Kept") << "controls made before the error stay";
    // Id 40 was only used against window empty and the INT n, and both failed before anything was
    // made in w.
    EXPECT_EQ(control(40), nullptr);
}

// ---- Control statements on each kind --------------------------------------------------------------

TEST_F(Controls, EachStatementOnTheKindsItAppliesToAndItsErrorOnTheOthers) {
    // Each line paired with its expected error number: 0 for success, 31 for a statement on a kind
    // it does not apply to, 30 for a missing control, 25 for an unopened window, and 56 for a
    // wrong number of arguments. 7 is for a button state outside 0..2, 14 for a literal where a
    // variable must receive a result, and 20 for a STRING receiving a range. SCROLLGETRANGE
    // accepts a UINT, and scroll id -1 addresses the window's own bar.
    const struct {
        const char* line;
        int error;
    } cases[] = {
        // List statements: list boxes and combo boxes; other kinds 31.
        {"LISTADDSTRING w, 5, \"x\"", 0},
        {"LISTADDSTRING w, 7, \"x\"", 0},
        {"LISTADDSTRING w, 4, \"x\"", 31},
        {"LISTINSERTSTRING w, 1, 0, \"x\"", 31},
        {"t = LISTGETSTRING(w, 9, 0)", 31},
        {"LISTDELETESTRING w, 2, 0", 31},
        {"n = LISTGETCOUNT(w, 6)", 31},
        {"n = LISTISSELECTED(w, 8, 0)", 31},
        {"n = LISTGETSELECTION(w, 11)", 31},
        {"LISTSETSELECTION w, 10, 0", 31},
        {"LISTSETHEXTENT w, 5, 400", 0},
        {"LISTSETHEXTENT w, 7, 400", 0},
        {"LISTSETHEXTENT w, 3, 400", 31},
        {"LISTSETCOLUMNWIDTH w, 13, 50", 0},
        {"LISTSETCOLUMNWIDTH w, 7, 50", 31},
        // Scroll statements: scroll-bar controls, and the window's own bars.
        {"SCROLLSETPOS w, 6, 1", 0},
        {"SCROLLSETPOS w, 5, 1", 31},
        {"n = SCROLLGETPOS(w, 4)", 31},
        {"SCROLLSETRANGE w, 9, 0, 5", 31},
        {"SCROLLGETRANGE w, 7, lo, hi", 31},
        {"SCROLLGETRANGE w, 6, 1, hi", 14},
        {"SCROLLGETRANGE w, 6, lo, 2", 14},
        {"SCROLLGETRANGE w, 6, t, hi", 20},
        {"SCROLLGETRANGE w, 6, u, hi", 0},
        {"SCROLLSETPOS w, -1, 0", 0},
        // Buttons: check boxes, radio buttons, push buttons; the state is tested first.
        {"BUTTONSETCHECK w, 2, 1", 0},
        {"BUTTONSETCHECK w, 1, 2", 0},
        {"BUTTONSETCHECK w, 4, 1", 31},
        {"BUTTONSETCHECK w, 4, 3", 7},
        {"BUTTONSETCHECK w, 2, -1", 7},
        {"n = BUTTONGETCHECK(w, 3)", 0},
        {"n = BUTTONGETCHECK(w, 5)", 31},
        // Every kind: enable, exists, focus, colours.
        {"CONTROLENABLE w, 9, 1", 0},
        {"CONTROLSETCOLOURS w, 10, 0, 0xFFFFFF", 0},
        {"SETFOCUS w, 4", 0},
        {"SETFOCUS w", 0},
        // A missing control, counts, and windows without object.
        {"LISTADDSTRING w, 99, \"x\"", 30},
        {"n = LISTGETCOUNT(w, 99)", 30},
        {"SCROLLSETPOS w, 99, 1", 30},
        {"n = BUTTONGETCHECK(w, 99)", 30},
        {"CONTROLENABLE w, 99, 1", 30},
        {"SETFOCUS w, 99", 30},
        {"CONTROLSETCOLOURS w, 99, 0, 0", 30},
        {"n = SENDMESSAGE(w, 0x18B, 0, 0, 99)", 30},
        {"CONTROLCMD w, 99, 0", 30},
        {"n = CONTROLEXISTS(w, 99)", 0},
        {"LISTADDSTRING empty, 5, \"x\"", 25},
        {"n = CONTROLEXISTS(empty, 5)", 25},
        {"SCROLLSETPOS empty, -1, 0", 25},
        {"LISTADDSTRING w, 5", 56},
        {"LISTINSERTSTRING w, 5, \"x\"", 56},
        {"n = LISTGETCOUNT(w)", 56},
        {"SCROLLSETRANGE w, 6, 1", 56},
        {"CONTROLENABLE w, 5", 56},
        {"n = CONTROLEXISTS(w)", 56},
        {"SETFOCUS", 56},
        {"SETFOCUS w, 4, 4", 56},
        {"n = SENDMESSAGE(w, 1, 2)", 56},
        {"CONTROLCMD w, 9", 56},
    };
    // Every case runs on its own and the loop keeps going after a failure; SCOPED_TRACE names the
    // failing line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run1(c.line), c.error);
    }
}

// The same sequence runs on list box 5 and combo box 7. Trace: add "m" gives [m]; insert "first"
// at 0 gives [first, m]; insert at -1 appends "appended"; insert at 3 (the count) appends "at the
// end"; insert at 9 is past the end, adds nothing and reports no error.
TEST_F(Controls, ListAndComboContentsAfterInsertionsAndDeletionsAtTheEndsAndPastThem) {
    for (int id : {5, 7}) {
        SCOPED_TRACE(id);
        const std::string target = "w, " + std::to_string(id);
        ASSERT_EQ(run1("LISTADDSTRING " + target + ", \"m\""), 0);
        ASSERT_EQ(run1("LISTINSERTSTRING " + target + ", 0, \"first\""), 0);
        ASSERT_EQ(run1("LISTINSERTSTRING " + target + ", -1, \"appended\""), 0);
        ASSERT_EQ(run1("LISTINSERTSTRING " + target + ", 3, \"at the end\""), 0);
        ASSERT_EQ(run1("LISTINSERTSTRING " + target + ", 9, \"past the end\""), 0);
        EXPECT_EQ(items(id), (std::vector<std::string>{"first", "m", "appended", "at the end"}));
        // LISTGETCOUNT agrees with the control's own count of 4.
        ASSERT_EQ(run1("n = LISTGETCOUNT(" + target + ")"), 0);
        EXPECT_EQ(intOf("n"), 4);
        ASSERT_EQ(run1("t = LISTGETSTRING(" + target + ", 3)"), 0);
        EXPECT_EQ(textOf("t"), "at the end");
        ASSERT_EQ(run1("t = LISTGETSTRING(" + target + ", 4)"), 0);
        // Reading index 4, one past the last item, gives an empty string and error 0.
        EXPECT_EQ(textOf("t"), "") << "past the end";
        // Deleting at 4 or -1 is out of range and reports no error. The size check after it shows
        // that neither removed an item.
        ASSERT_EQ(run1("LISTDELETESTRING " + target + ", 4"), 0);
        ASSERT_EQ(run1("LISTDELETESTRING " + target + ", -1"), 0);
        EXPECT_EQ(items(id).size(), 4u) << "deleting past the ends removes nothing";
        // Deleting index 3 and then 0 from [first, m, appended, at the end] leaves [m, appended].
        ASSERT_EQ(run1("LISTDELETESTRING " + target + ", 3"), 0);
        ASSERT_EQ(run1("LISTDELETESTRING " + target + ", 0"), 0);
        EXPECT_EQ(items(id), (std::vector<std::string>{"m", "appended"}));
    }
}

// List box 5, combo box 7 and extended-selection list box 12 each get the items a, b, c at indexes
// 0 to 2.
TEST_F(Controls, SelectionOfListAndComboBoxes) {
    for (int id : {5, 7, 12}) {
        for (const char* item : {"a", "b", "c"})
            ASSERT_EQ(run1("LISTADDSTRING w, " + std::to_string(id) + ", \"" + item + "\""), 0);
    }
    // No selection yet: -1, and for a combo box index -1 counts as selected.
    const struct {
        const char* line;
        std::int32_t n;
    } before[] = {
        {"n = LISTGETSELECTION(w, 5)", -1},  {"n = LISTGETSELECTION(w, 7)", -1},
        {"n = LISTISSELECTED(w, 7, -1)", 1}, {"n = LISTISSELECTED(w, 7, 0)", 0},
        {"n = LISTISSELECTED(w, 5, 0)", 0},  {"n = LISTISSELECTED(w, 5, 9)", 0},
    };
    // Each query must succeed, and its INT result n must match before any selection has been set.
    for (const auto& c : before) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run1(c.line), 0);
        EXPECT_EQ(intOf("n"), c.n);
    }
    // Single selection on 5 and 7; on list box 12 two calls, 0 then 2, so the selection count
    // shows whether the second call replaced or added to the first.
    ASSERT_EQ(run1("LISTSETSELECTION w, 5, 1"), 0);
    ASSERT_EQ(run1("LISTSETSELECTION w, 7, 2"), 0);
    ASSERT_EQ(run1("LISTSETSELECTION w, 12, 0"), 0);
    ASSERT_EQ(run1("LISTSETSELECTION w, 12, 2"), 0);
    EXPECT_EQ(::SendMessageA(control(5), LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessageA(control(7), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(::SendMessageA(control(12), LB_GETSELCOUNT, 0, 0), 2) << "an extended list box adds to its selection";
    // After selection: in combo 7, index -1 no longer counts as selected once 2 is. In list box
    // 12, items 0 and 2 are both selected and 1 is not.
    const struct {
        const char* line;
        std::int32_t n;
    } after[] = {
        {"n = LISTGETSELECTION(w, 5)", 1},  {"n = LISTISSELECTED(w, 5, 1)", 1}, {"n = LISTISSELECTED(w, 5, 0)", 0},
        {"n = LISTGETSELECTION(w, 7)", 2},  {"n = LISTISSELECTED(w, 7, 2)", 1}, {"n = LISTISSELECTED(w, 7, -1)", 0},
        {"n = LISTISSELECTED(w, 12, 0)", 1}, {"n = LISTISSELECTED(w, 12, 2)", 1}, {"n = LISTISSELECTED(w, 12, 1)", 0},
    };
    for (const auto& c : after) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run1(c.line), 0);
        EXPECT_EQ(intOf("n"), c.n);
    }
    // The extent is read back through LB_GETHORIZONTALEXTENT, so 321 must reach the control
    // unchanged.
    ASSERT_EQ(run1("LISTSETHEXTENT w, 5, 321"), 0);
    EXPECT_EQ(::SendMessageA(control(5), LB_GETHORIZONTALEXTENT, 0, 0), 321);
}

// Control 6 gets range 10..90 and position 40. The position is checked both through the bar's own
// SB_CTL state and through SCROLLGETPOS, and the range is written into lo and hi.
TEST_F(Controls, ScrollBarsOfControlsAndOfTheWindow) {
    ASSERT_EQ(run1("SCROLLSETRANGE w, 6, 10, 90"), 0);
    ASSERT_EQ(run1("SCROLLSETPOS w, 6, 40"), 0);
    EXPECT_EQ(::GetScrollPos(control(6), SB_CTL), 40);
    ASSERT_EQ(run1("n = SCROLLGETPOS(w, 6)"), 0);
    EXPECT_EQ(intOf("n"), 40);
    ASSERT_EQ(run1("SCROLLGETRANGE w, 6, lo, hi"), 0);
    EXPECT_EQ(intOf("lo"), 10);
    EXPECT_EQ(intOf("hi"), 90);
    // The window's own bars: -1 the horizontal one, any other negative id the vertical one.
    const struct {
        int id;
        int bar;
    } bars[] = {{-1, SB_HORZ}, {-2, SB_VERT}, {-5, SB_VERT}};
    // For each negative id the range 0..200 is set, and then a position of 50 - id (51, 52 and 55
    // for -1, -2 and -5), so each row writes a different value into the bar it names.
    for (const auto& c : bars) {
        SCOPED_TRACE(c.id);
        const std::string id = std::to_string(c.id);
        ASSERT_EQ(run1("SCROLLSETRANGE w, " + id + ", 0, 200"), 0);
        ASSERT_EQ(run1("SCROLLSETPOS w, " + id + ", " + std::to_string(50 - c.id)), 0);
        EXPECT_EQ(::GetScrollPos(hwnd("w"), c.bar), 50 - c.id);
        ASSERT_EQ(run1("n = SCROLLGETPOS(w, " + id + ")"), 0);
        EXPECT_EQ(intOf("n"), 50 - c.id);
    }
}

TEST_F(Controls, ButtonsEnablingExistenceAndFocus) {
    // State 1 appears on the check box as BST_CHECKED.
    ASSERT_EQ(run1("BUTTONSETCHECK w, 2, 1"), 0);
    EXPECT_EQ(::SendMessageA(control(2), BM_GETCHECK, 0, 0), BST_CHECKED);
    ::SendMessageA(control(3), BM_SETCHECK, BST_CHECKED, 0);
    // The radio button was checked by a direct message, so BUTTONGETCHECK must read the control's
    // state rather than a value remembered from a statement.
    ASSERT_EQ(run1("n = BUTTONGETCHECK(w, 3)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    ASSERT_EQ(run1("CONTROLENABLE w, 4, 0"), 0);
    EXPECT_FALSE(::IsWindowEnabled(control(4)));
    // Any non-zero enable value, here 7, enables the control again after 0 disabled it.
    ASSERT_EQ(run1("CONTROLENABLE w, 4, 7"), 0);
    EXPECT_TRUE(::IsWindowEnabled(control(4)));
    // CONTROLEXISTS gives 1 for existing ids 4 and 13, and 0 without an error for 99, 0 and a
    // large negative id.
    for (const auto& c : {std::pair<int, int>{4, 1}, {13, 1}, {99, 0}, {0, 0}, {-2024, 0}}) {
        ASSERT_EQ(run1("n = CONTROLEXISTS(w, " + std::to_string(c.first) + ")"), 0);
        EXPECT_EQ(intOf("n"), c.second) << c.first;
    }
    ::SetForegroundWindow(hwnd("w"));
    ASSERT_EQ(run1("SETFOCUS w, 4"), 0);
    EXPECT_EQ(::GetFocus(), control(4));
    ASSERT_EQ(run1("SETFOCUS w"), 0);
    EXPECT_EQ(::GetFocus(), hwnd("w"));
}

// SENDMESSAGE takes the window, message, wParam, lParam and an optional control id. With the id,
// the message goes to that control: LB_GETCOUNT on list box 5 after one add gives 1.
TEST_F(Controls, SendMessageToWindowsControlsAndHandles) {
    ASSERT_EQ(run1("LISTADDSTRING w, 5, \"one\""), 0);
    ASSERT_EQ(run1("n = SENDMESSAGE(w, 0x18B, 0, 0, 5)"), 0);  // LB_GETCOUNT
    EXPECT_EQ(intOf("n"), 1);
    // A STRING passes its text, and a message may fill the variable's storage.
    ASSERT_EQ(run1("n = SENDMESSAGE(w, 0xC, 0, \"Sent\", 8)"), 0);  // WM_SETTEXT
    EXPECT_EQ(windowText(control(8)), "Sent");
    // t first gets 20 characters so its storage has room for WM_GETTEXT. With wParam 10 as the
    // buffer size, the call copies "Sent" and returns 4.
    ASSERT_EQ(run1("t = \"....................\""), 0);
    ASSERT_EQ(run1("n = SENDMESSAGE(w, 0xD, 10, t, 8)"), 0);  // WM_GETTEXT
    EXPECT_EQ(intOf("n"), 4);
    EXPECT_EQ(textOf("t"), "Sent");
    // An INT variable is a window handle; a FLOAT passes its integer value.
    setInt("lo", static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(control(5))));
    ASSERT_EQ(run1("f = 0"), 0);
    ASSERT_EQ(run1("n = SENDMESSAGE(lo, 0x18A, f, 0)"), 0);  // LB_GETTEXTLEN
    EXPECT_EQ(intOf("n"), 3);
    // Expected errors: 25 when the first argument is not a window (a number that is no window, a
    // STRING, or an unopened WINDOW), 14 for a WINDOW passed as lParam, and 10 for an undeclared
    // variable.
    const struct {
        const char* line;
        int error;
    } errors[] = {
        {"n = SENDMESSAGE(12345, 0xE, 0, 0)", 25},
        {"n = SENDMESSAGE(t, 0xE, 0, 0)", 25},
        {"n = SENDMESSAGE(empty, 0xE, 0, 0)", 25},
        {"n = SENDMESSAGE(w, 0xE, 0, w)", 14},
        {"n = SENDMESSAGE(w, 0xE, 0, 0, nosuch)", 10},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run1(c.line), c.error);
    }
}

// The last SETFONT argument, 8, aims the font at the static label. The font is then read back from
// the control with WM_GETFONT and described with GetObjectA.
TEST_F(Controls, FontOfAControlIsItsOwn) {
    ASSERT_EQ(run1("SETFONT w, \"Arial\", 20, 700, 0, 8"), 0);
    auto* label = dynamic_cast<CColorControl*>(win32::WindowObject::fromHandle(control(8)));
    ASSERT_NE(label, nullptr);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(control(8), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA described{};
    ASSERT_GT(::GetObjectA(font, sizeof described, &described), 0);
    EXPECT_EQ(described.lfWeight, 700);
    EXPECT_STREQ(described.lfFaceName, "Arial");
    // A second font replaces the first, which goes.
    ASSERT_EQ(run1("SETFONT w, \"Arial\", 10, 400, 0, 8"), 0);
    EXPECT_EQ(::GetObjectType(font), 0u) << "the control's old font was deleted";
    EXPECT_EQ(run1("SETFONT w, \"Arial\", 10, 400, 0, 99"), 30);
}

// ---- The general control command ------------------------------------------------------------------

TEST_F(Controls, ListViewRowsAndColumnsReadBackThroughTheListView) {
    // Columns Name and Size are inserted, then rows: beta at 0, alpha at 0 (which pushes beta to
    // 1), gamma at 2. This gives [alpha, beta, gamma], and cell (1, 1) of beta becomes "20 KB".
    ASSERT_EQ(run1("CONTROLCMD w, 9, 4, 0, \"Name\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 4, 1, \"Size\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 3, 0, \"beta\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 3, 0, \"alpha\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 3, 2, \"gamma\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 5, 1, 1, \"20 KB\""), 0);
    HWND view = control(9);
    ASSERT_EQ(::SendMessageA(view, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(listViewText(0, 0), "alpha");
    EXPECT_EQ(listViewText(1, 0), "beta");
    EXPECT_EQ(listViewText(2, 0), "gamma");
    EXPECT_EQ(listViewText(1, 1), "20 KB");
    // A new column is as wide as its heading and "XX".
    const LRESULT heading = ::SendMessageA(view, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Name"));
    const LRESULT margin = ::SendMessageA(view, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("XX"));
    EXPECT_EQ(::SendMessageA(view, LVM_GETCOLUMNWIDTH, 0, 0), heading + margin);

    // Each read stores either the STRING t, when text is set, or the INT n. Row 7 is past the last
    // row and gives "". Looking up "beta" gives index 1 and an unknown text gives -1. Column 0's
    // width equals heading + margin.
    const struct {
        const char* line;
        const char* text;   // STRING result, or null
        std::int32_t n;     // INT result otherwise
    } reads[] = {
        {"t = CONTROLCMD(w, 9, 6, 1, 1)", "20 KB", 0},
        {"t = CONTROLCMD(w, 9, 6, 2, 0)", "gamma", 0},
        {"t = CONTROLCMD(w, 9, 6, 7, 0)", "", 0},
        {"t = CONTROLCMD(w, 9, 9, 1)", "Size", 0},
        {"n = CONTROLCMD(w, 9, 16)", nullptr, 3},
        {"n = CONTROLCMD(w, 9, 14, \"beta\")", nullptr, 1},
        {"n = CONTROLCMD(w, 9, 14, \"delta\")", nullptr, -1},
        {"n = CONTROLCMD(w, 9, 15)", nullptr, 0},
        {"n = CONTROLCMD(w, 9, 7)", nullptr, 0},
        {"n = CONTROLCMD(w, 9, 13, 2)", nullptr, 0},
        {"n = CONTROLCMD(w, 9, 11, 0)", nullptr, static_cast<std::int32_t>(heading + margin)},
    };
    // A null text in a row means the INT result is checked; otherwise the STRING result is.
    for (const auto& c : reads) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run1(c.line), 0);
        if (c.text) EXPECT_EQ(textOf("t"), c.text);
        else EXPECT_EQ(intOf("n"), c.n);
    }
    // Selecting, renaming and sizing a column, deleting.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 12, 2"), 0);
    EXPECT_EQ(::SendMessageA(view, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);
    ASSERT_EQ(run1("n = CONTROLCMD(w, 9, 13, 2)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    ASSERT_EQ(run1("n = CONTROLCMD(w, 9, 7)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    // Renaming column 1 is read back through sub-command 9.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 8, 1, \"Bytes\""), 0);
    ASSERT_EQ(run1("t = CONTROLCMD(w, 9, 9, 1)"), 0);
    EXPECT_EQ(textOf("t"), "Bytes");
    // Only the low 16 bits of the width are used: 0x10077 gives 0x77, which is 119 pixels.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 10, 1, 0x10077"), 0);
    EXPECT_EQ(::SendMessageA(view, LVM_GETCOLUMNWIDTH, 1, 0), 0x77) << "the low 16 bits";
    // Deleting row 0 removes alpha, so beta becomes row 0.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 2, 0"), 0);
    EXPECT_EQ(listViewText(0, 0), "beta");
    // Deleting column 1 leaves one header item.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 1, 1"), 0);
    HWND header = reinterpret_cast<HWND>(::SendMessageA(view, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 1);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 17, 1, 2, 3"), 0) << "a number the list view does not know does nothing";
    // Sub-command 0 empties the list view, and the item count becomes 0.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 0"), 0);
    EXPECT_EQ(::SendMessageA(view, LVM_GETITEMCOUNT, 0, 0), 0);
    // Errors: a missing sub-command argument, a wrong type, a class without sub-commands.
    const struct {
        const char* line;
        int error;
    } errors[] = {
        {"CONTROLCMD w, 9, 3, 0", 56},
        {"CONTROLCMD w, 9, 5, 0, 0", 56},
        {"CONTROLCMD w, 9, 3, \"x\", \"y\"", 19},
        {"CONTROLCMD w, 1, 0", 31},
        {"CONTROLCMD w, 5, 0", 31},
        {"CONTROLCMD empty, 9, 0", 25},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run1(c.line), c.error);
    }
}

// edges holds right edges 100, 200 and -1, and sub-command 0 with count 3 makes three parts.
// SB_GETPARTS returns the part count and fills in the first two edges as given.
TEST_F(Controls, StatusBarPartsAndTexts) {
    ASSERT_EQ(run1("LET edges, 100, 200, -1"), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 10, 0, 3, edges"), 0);
    HWND bar = control(10);
    int read[4] = {};
    ASSERT_EQ(::SendMessageA(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(read)), 3);
    EXPECT_EQ(read[0], 100);
    EXPECT_EQ(read[1], 200);
    ASSERT_EQ(run1("CONTROLCMD w, 10, 1, 1, \"Row 2\""), 0);
    char text[64] = {};
    ::SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Row 2");
    // A count beyond the array takes no more edges than the array holds, from the element named.
    ASSERT_EQ(run1("CONTROLCMD w, 10, 0, 50, edges[1]"), 0);
    EXPECT_EQ(::SendMessageA(bar, SB_GETPARTS, 0, 0), 2);
    // A literal in place of the array is ignored without an error, so the two parts stay.
    ASSERT_EQ(run1("CONTROLCMD w, 10, 0, 2, 77"), 0) << "not a variable: nothing happens";
    EXPECT_EQ(::SendMessageA(bar, SB_GETPARTS, 0, 0), 2);
    EXPECT_EQ(run1("CONTROLCMD w, 10, 0, 2"), 56);
    EXPECT_EQ(run1("CONTROLCMD w, 10, 2"), 0);
    EXPECT_EQ(run1("CONTROLCMD w, 10, 3, 1"), 0) << "no sub-command 3: nothing, no error";
}

TEST_F(Controls, ToolbarCreatedWithButtonsSeparatorsAndTooltips) {
    // The ids 1, 0, 2 make a button, a separator for the 0, and a button. The "SPLIT" bitmap
    // supplies the images, 50 is the toolbar's control id, and the result 1 reports that it was
    // made.
    ASSERT_EQ(run1("LET ids, 1, 0, 2"), 0);
    ASSERT_EQ(run1("n = TOOLBARCREATE(w, \"SPLIT\", 50, ids, 0x100)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    HWND bar = control(50);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(className(50), "ToolbarWindow32");
    auto images = reinterpret_cast<HIMAGELIST>(::SendMessageA(bar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr) << "the bitmap resource named gave the buttons their images";
    EXPECT_GT(::ImageList_GetImageCount(images), 0);
    ASSERT_EQ(::SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 3);
    const struct {
        int idCommand;
        int image;
        BYTE style;
    } buttons[] = {{1 + kControlIdOffset, 0, TBSTYLE_BUTTON}, {0, 8, TBSTYLE_SEP}, {2 + kControlIdOffset, 1, TBSTYLE_BUTTON}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TBBUTTON button{};
        ASSERT_TRUE(::SendMessageA(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button)));
        EXPECT_EQ(button.idCommand, buttons[i].idCommand);
        EXPECT_EQ(button.iBitmap, buttons[i].image);
        EXPECT_EQ(button.fsStyle & TBSTYLE_SEP, buttons[i].style & TBSTYLE_SEP);
    }
    // Sizes (the toolbar fits its buttons to the images after they were set), enabling, style,
    // check state.
    const LRESULT size = ::SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0);
    ASSERT_EQ(run1("n = CONTROLCMD(w, 50, 7)"), 0);
    EXPECT_EQ(intOf("n"), LOWORD(size));
    ASSERT_EQ(run1("n = CONTROLCMD(w, 50, 8)"), 0);
    EXPECT_EQ(intOf("n"), HIWORD(size));
    // Sub-command 2 sets the button size, and the width 30 is checked back from the toolbar.
    ASSERT_EQ(run1("CONTROLCMD w, 50, 2, 30, 0x10028"), 0);
    EXPECT_EQ(LOWORD(::SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0)), 30);
    // Sub-command 3 enables or disables a button by program id. Only the low 16 bits count, so
    // 0x10000 disables and 1 enables.
    ASSERT_EQ(run1("CONTROLCMD w, 50, 3, 2, 0x10000"), 0);
    EXPECT_FALSE(::SendMessageA(bar, TB_ISBUTTONENABLED, 2 + kControlIdOffset, 0)) << "low 16 bits 0: disabled";
    ASSERT_EQ(run1("CONTROLCMD w, 50, 3, 2, 1"), 0);
    EXPECT_TRUE(::SendMessageA(bar, TB_ISBUTTONENABLED, 2 + kControlIdOffset, 0));
    // fsStyle is a BYTE, so the style value 0x102 reaches the button as 0x02, which is
    // TBSTYLE_CHECK.
    ASSERT_EQ(run1("CONTROLCMD w, 50, 5, 1, 0x102"), 0);  // TBSTYLE_CHECK
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE;
    ASSERT_NE(::SendMessageA(bar, TB_GETBUTTONINFOA, 1 + kControlIdOffset, reinterpret_cast<LPARAM>(&info)), -1);
    EXPECT_EQ(info.fsStyle, TBSTYLE_CHECK);
    ::SendMessageA(bar, TB_CHECKBUTTON, 1 + kControlIdOffset, TRUE);
    ASSERT_EQ(run1("n = CONTROLCMD(w, 50, 6, 1)"), 0);
    EXPECT_NE(intOf("n"), 0);
    ASSERT_EQ(run1("n = CONTROLCMD(w, 50, 6, 2)"), 0);
    EXPECT_EQ(intOf("n"), 0);
    // Button strings: three pieces make three strings, the buttons' texts in order.
    ASSERT_EQ(run1("CONTROLCMD w, 50, 4, \"\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 50, 4, \"Add|Gap|Remove\""), 0);
    char text[32] = {};
    ::SendMessageA(bar, TB_GETBUTTONTEXTA, 2 + kControlIdOffset, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Gap") << "the second real button shows the second string";
    // Tooltips: the text asked for by the tooltip; the second text for an id replaces the first.
    ASSERT_EQ(run1("CONTROLCMD w, 50, 9, 1, \"First\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 50, 9, 1, \"Adds a row\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 50, 9, 2, \"" + std::string(100, 'x') + "\""), 0);
    const struct {
        int idFrom;
        const char* text;
    } tips[] = {{1 + kControlIdOffset, "Adds a row"}, {3 + kControlIdOffset, ""}};
    // Each request goes to the toolbar itself and is answered with 1. Id 3 never had a tip, so it
    // gets no text (null or empty).
    for (const auto& c : tips) {
        NMTTDISPINFOA request{};
        request.hdr.hwndFrom = bar;
        request.hdr.idFrom = static_cast<UINT_PTR>(c.idFrom);
        request.hdr.code = TTN_NEEDTEXTA;
        EXPECT_EQ(::SendMessageA(bar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 1);
        EXPECT_STREQ(request.lpszText ? request.lpszText : "", c.text);
    }
    NMTTDISPINFOA longTip{};
    longTip.hdr.idFrom = 2 + kControlIdOffset;
    longTip.hdr.code = TTN_NEEDTEXTA;
    ::SendMessageA(bar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&longTip));
    // The 100-character tip comes back as exactly 79 'x' characters.
    EXPECT_EQ(std::string(longTip.lpszText), std::string(79, 'x')) << "cut to 79 characters";
    // A wide request that the toolbar passed on to the window is answered by the toolbar; the
    // program does not see it.
    HWND tooltip = reinterpret_cast<HWND>(::SendMessageA(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tooltip, nullptr);
    setInt("want", 0x8004);
    setInt("seen", 0);
    NMTTDISPINFOW wide{};
    wide.hdr.hwndFrom = tooltip;
    wide.hdr.idFrom = 1 + kControlIdOffset;
    wide.hdr.code = TTN_NEEDTEXTW;
    EXPECT_EQ(::SendMessageA(hwnd("w"), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide)), 1);
    EXPECT_STREQ(wide.lpszText ? wide.lpszText : L"", L"Adds a row");
    EXPECT_EQ(intOf("seen"), 0);
    EXPECT_EQ(run1("CONTROLCMD w, 50, 10"), 0) << "no sub-command 10: nothing, no error";
}

// n is set to 7 before each case. A failing call must leave n at 7, the call on the unopened
// window succeeds and stores 0, and in no case may a control with the case's id appear in w.
TEST_F(Controls, ToolbarCreationFailuresLeaveNothingBehind) {
    ASSERT_EQ(run1("LET ids, 1, 2, 3"), 0);
    const struct {
        const char* line;
        int error;
        int id;  // a control that must not exist afterwards
    } cases[] = {
        {"n = TOOLBARCREATE(empty, 0, 60, ids)", 0, 60},
        {"n = TOOLBARCREATE(w, 0, 61, 5)", 56, 61},
        {"n = TOOLBARCREATE(w, 0, 62, lo)", 56, 62},
        {"n = TOOLBARCREATE(w, w, 63, ids)", 56, 63},
        {"n = TOOLBARCREATE(w, 0, 64)", 56, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        setInt("n", 7);
        EXPECT_EQ(run1(c.line), c.error);
        EXPECT_EQ(intOf("n"), c.error ? 7 : 0);
        EXPECT_EQ(control(c.id), nullptr);
    }
}

// w is made topmost so the pixels read from the screen are w's own. Each control gets blue text on
// RGB(200, 30, 40), and the probe point in each case lies inside that control's area.
TEST_F(Controls, ControlsInAWindowPaintWithTheirColours) {
    // The window hands its controls' colour and drawing requests to them: an owner-drawn push
    // button, a static, a list box and an edit box paint their background in the colour set.
    ::SetWindowPos(hwnd("w"), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const COLORREF back = RGB(200, 30, 40);
    const struct {
        int id;
        POINT inside;
    } cases[] = {{1, {4, 4}}, {8, {95, 15}}, {5, {100, 60}}, {4, {110, 10}}};
    for (const auto& c : cases)
        ASSERT_EQ(run1("CONTROLSETCOLOURS w, " + std::to_string(c.id) + ", RGB(0, 0, 255), RGB(200, 30, 40)"), 0);
    ::RedrawWindow(hwnd("w"), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(screenPixel(control(c.id), c.inside.x, c.inside.y), back);
    }
}

// ---- Events ---------------------------------------------------------------------------------------

TEST_F(Controls, SelectionChangesAndScrollsReachTheHandlerWithTheControlId) {
    // List box 5 is created with style 1 (LBS_NOTIFY), so a selection change sends a notification.
    // The click lands 2 pixels inside item 1's rectangle, and pumping delivers the resulting event
    // to the handler, which records only code 0x8004 from control 5.
    ASSERT_EQ(run1("LISTADDSTRING w, 5, \"a\""), 0);
    ASSERT_EQ(run1("LISTADDSTRING w, 5, \"b\""), 0);
    // A click on the list box's second item: LBN_SELCHANGE from control 5.
    setInt("want", 0x8004);
    setInt("wantCtl", 5);
    RECT item{};
    ::SendMessageA(control(5), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 2, item.top + 2);
    ::SendMessageA(control(5), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(control(5), WM_LBUTTONUP, 0, at);
    pumpMessages();
    EXPECT_EQ(intOf("code"), 0x8004);
    EXPECT_EQ(intOf("notify"), LBN_SELCHANGE);
    EXPECT_EQ(intOf("ctl"), 5);
    // Selecting a list-view row: the list view's item-changed notification from control 9 is its
    // last one.
    setInt("wantCtl", 9);
    // The list view needs a column and a row before one can be selected. seen is cleared so the
    // count below includes only the selection's events.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 4, 0, \"Name\""), 0);
    ASSERT_EQ(run1("CONTROLCMD w, 9, 3, 0, \"row\""), 0);
    setInt("seen", 0);
    // Selecting a row can raise several notifications from control 9. The handler overwrites code,
    // notify and ctl each time, so LVN_ITEMCHANGED must be the last of them.
    ASSERT_EQ(run1("CONTROLCMD w, 9, 12, 0"), 0);
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("ctl"), 9);
    EXPECT_EQ(intOf("notify"), static_cast<std::int32_t>(LVN_ITEMCHANGED));
    // A key on the scroll bar scrolls it: WM_HSCROLL from control 6, the scroll code in wParam.
    setInt("want", WM_HSCROLL);
    setInt("wantCtl", 0);
    setInt("seen", 0);
    ASSERT_EQ(run1("SCROLLSETRANGE w, 6, 0, 10"), 0);
    ::SendMessageA(control(6), WM_KEYDOWN, VK_RIGHT, 0);
    pumpMessages();
    EXPECT_GE(intOf("seen"), 1);
    EXPECT_EQ(intOf("ctl"), 6);
    EXPECT_EQ(intOf("code"), WM_HSCROLL);
}

// A toolbar with one button, program id 10. The click is aimed at the centre of that button's
// rectangle.
TEST_F(Controls, AToolbarButtonClickReportsTheButtonIdOnce) {
    ASSERT_EQ(run1("LET ids, 10"), 0);
    ASSERT_EQ(run1("n = TOOLBARCREATE(w, 0, 50, ids)"), 0);
    HWND bar = control(50);
    RECT button{};
    ASSERT_TRUE(::SendMessageA(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button)));
    setInt("want", 0x8004);
    setInt("wantCtl", 10);
    const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ::SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(bar, WM_LBUTTONUP, 0, at);
    pumpMessages();
    // seen must be exactly 1: the button press raises one event for id 10, not one per mouse
    // message. Its notify value is 0.
    EXPECT_EQ(intOf("seen"), 1);
    EXPECT_EQ(intOf("notify"), 0u) << "BN_CLICKED";
}

TEST_F(Controls, AHandlerThatClosesTheWindowOnAButtonClick) {
    // The handler closes w while it is handling the push button's click event, so the window is
    // destroyed during its own dispatch. The window must be gone afterwards, with no error
    // reported.
    setInt("closeOnClick", 1);
    ::SendMessageA(control(1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(control(1), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    pumpMessages();
    EXPECT_EQ(window("w"), nullptr);
    EXPECT_EQ(k.errorCode, 0);
}

// ---- Lifetime -------------------------------------------------------------------------------------

TEST_F(Controls, FiveHundredWindowsFullOfControlsLeaveNoHandleBehind) {
    ASSERT_EQ(run1("LET ids, 1, 0, 2"), 0);
    // One cycle opens window empty with every kind of control, a toolbar from bitmap resource 201,
    // a font, colours and a list-view column, then closes it. Each step must succeed, or the cycle
    // stops.
    auto cycle = [&] {
        ASSERT_EQ(run1("OPENWINDOW empty, 0, 0, 300, 200, 0, 0, \"Cycle\", onEvent"), 0);
        ASSERT_EQ(run1("ADDCONTROLS empty, \"B,a,0,0,9,9,0,1\", \"C,b,0,0,9,9,0,2\", \"R,c,0,0,9,9,0,3\", "
                       "\"E,,0,0,9,9,0,4\", \"L,,0,0,9,9,0,5\", \"S,,0,0,9,9,0,6\""),
                  0);
        ASSERT_EQ(run1("ADDCONTROLS empty, \"M,,0,0,9,9,0,7\", \"T,t,0,0,9,9,0,8\", \"LV,,0,0,9,9,1,9\", "
                       "\"SW,,0,0,0,0,0,10\", \"RE,,0,0,9,9,0,11\""),
                  0);
        // A bitmap resource by number: loaded for the toolbar, which keeps a copy of the images.
        ASSERT_EQ(run1("n = TOOLBARCREATE(empty, 201, 12, ids)"), 0);
        ASSERT_EQ(intOf("n"), 1);
        ASSERT_EQ(run1("SETFONT empty, \"Arial\", 9, 400, 0, 8"), 0);
        ASSERT_EQ(run1("CONTROLSETCOLOURS empty, 1, 0xFF, 0xFF00"), 0);
        ASSERT_EQ(run1("CONTROLCMD empty, 9, 4, 0, \"h\""), 0);
        ASSERT_EQ(run1("CLOSEWINDOW empty"), 0);
    };
    // The cycle is repeated, and the growth in GDI and USER handle counts over the repeats may be
    // at most 20 each, so each closed window must give back its controls' fonts, images and
    // windows.
    const HandleCounts growth = handleGrowth(cycle, 5, 500);
    EXPECT_LE(growth.gdi, 20);
    EXPECT_LE(growth.user, 20);
}

}  // namespace
}  // namespace kestrun::test
