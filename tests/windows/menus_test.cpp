// Menu bars and pop-up menus: the structure item descriptions produce (read back through the
// platform's menu functions), menu events, the item statements at the ends of a bar and past
// them, menu resources, every error of the statements, and the menus they leave behind.
#include <windows.h>

#include <string>
#include <vector>

#include "window_harness.h"

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM frame : WINDOW
DIM doc : WINDOW
DIM n : INT
DIM loaded : INT
DIM code : INT
DIM menu : INT
DIM picks : INT
DIM long$[400] : ISTRING
n = 7
OPENWINDOW w, 40, 40, 320, 220, 0, 0, "Menus", onEvent
END
SUB onEvent
  IF @EVT_CODE = 0x8003
    picks = picks + 1
    code = @EVT_CODE
    menu = @EVT_MENU
  ENDIF
  RETURN
)";

// One item of a menu as the platform reports it.
struct ItemView {
    std::string text;
    UINT id;        // command id; 0xFFFFFFFF for a pop-up entry
    UINT state;     // GetMenuState: MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_POPUP ...
    HMENU popup;
};

std::vector<ItemView> itemsOf(HMENU menu) {
    std::vector<ItemView> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[300] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back({text, ::GetMenuItemID(menu, i), ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION),
                         ::GetSubMenu(menu, i)});
    }
    return items;
}

// The texts of a menu's items, "-" for a separator, joined with "|".
std::string textsOf(HMENU menu) {
    std::string out;
    for (const ItemView& item : itemsOf(menu)) {
        if (!out.empty()) out += "|";
        out += (item.state & MF_SEPARATOR) ? std::string("-") : item.text;
    }
    return out;
}

// Menus the process holds, as a USER object count.
long menusHeld() { return userObjectsHeld(); }

// Where the pop-up menu showed, noted by pickSecondItem.
RECT shownPopup;

// A thread timer's procedure, run by the loop of an open pop-up menu: notes the menu's place and
// presses Down twice and Return in it.
void CALLBACK pickSecondItem(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup) return;
    ::GetWindowRect(popup, &shownPopup);
    ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
}

class Menus : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
    }
    HMENU bar() { return ::GetMenu(hwnd("w")); }
    void setBar(const std::string& descriptions) { ASSERT_EQ(statement("MENUSETBAR w, " + descriptions), 0); }
    // The File menu of the examples: Open (1), a separator, Exit (2).
    void setFileBar() { setBar(R"("T,&File,0", "I,&Open,0,1", "I,-,0", "I,E&xit,0,2")"); }
};

TEST_F(Menus, DescriptionsGiveTheItemsIdsTextsSeparatorsAndStates) {
    setFileBar();
    ASSERT_NE(bar(), nullptr);
    std::vector<ItemView> top = itemsOf(bar());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, "&File");
    ASSERT_NE(top[0].popup, nullptr);
    std::vector<ItemView> file = itemsOf(top[0].popup);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[0].text, "&Open");
    EXPECT_EQ(file[0].id, 1u + 2024);
    EXPECT_TRUE(file[1].state & MF_SEPARATOR);
    EXPECT_EQ(file[2].text, "E&xit");
    EXPECT_EQ(file[2].id, 2u + 2024);

    // Flags as decimal, hexadecimal and octal literals and as expressions; ids as expressions;
    // an item without id; MF_POPUP (16) from the program is not taken.
    setBar(R"x("T,Flags,0", "I,Grey,1,3", "I,Checked,0x8,4", "I,Both,011,5", "I,Expr,(1+8),n", "I,Sum, 0 ,(n+1)",)x"
           R"x( "I,NoId,0", "I,NotPopup,16,6")x");
    std::vector<ItemView> items = itemsOf(::GetSubMenu(bar(), 0));
    ASSERT_EQ(items.size(), 7u);
    struct Expected {
        const char* text;
        UINT id;
        UINT state;
    };
    const Expected expected[] = {{"Grey", 2027, MF_GRAYED},           {"Checked", 2028, MF_CHECKED},
                                 {"Both", 2029, MF_GRAYED | MF_CHECKED}, {"Expr", 2031, MF_GRAYED | MF_CHECKED},
                                 {"Sum", 2032, 0},                       {"NoId", 0, 0},
                                 {"NotPopup", 2030, 0}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].state & (MF_GRAYED | MF_CHECKED | MF_POPUP), expected[i].state);
        EXPECT_EQ(items[i].popup, nullptr);
    }

    // With no description the bar is empty.
    ASSERT_EQ(statement("MENUSETBAR w"), 0);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(::GetMenuItemCount(bar()), 0);
}

TEST_F(Menus, SubMenusNestAndTheMarkReturnsOneLevelUp) {
    setBar(R"("T,Edit,0", "S,Insert,0", "I,Date,0,10", "^I,Undo,0,11", "T,View,0", "^I,Zoom,0,12")");
    ASSERT_EQ(textsOf(bar()), "Edit|View");
    HMENU edit = ::GetSubMenu(bar(), 0);
    EXPECT_EQ(textsOf(edit), "Insert|Undo");
    EXPECT_EQ(::GetMenuItemID(edit, 1), 11u + 2024);
    HMENU insert = ::GetSubMenu(edit, 0);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(textsOf(insert), "Date");
    // After a T the mark has no menu to return to: Zoom stays in View.
    EXPECT_EQ(textsOf(::GetSubMenu(bar(), 1)), "Zoom");

    // Items before the first T go into the bar: a command on the bar, a pop-up from S.
    setBar(R"("I,Go,0,20", "S,More,0", "I,Inside,0,21", "T,Last,0")");
    EXPECT_EQ(textsOf(bar()), "Go|More|Last");
    EXPECT_EQ(::GetMenuItemID(bar(), 0), 20u + 2024);
    EXPECT_EQ(textsOf(::GetSubMenu(bar(), 1)), "Inside");
}

TEST_F(Menus, AMenuCommandReachesTheHandlerAndItsSlotStaysAfterwards) {
    setFileBar();
    const UINT exitId = ::GetMenuItemID(::GetSubMenu(bar(), 0), 2);
    ::SendMessageA(hwnd("w"), WM_COMMAND, exitId, 0);
    EXPECT_EQ(intOf("picks"), 1);
    EXPECT_EQ(intOf("code"), 0x8003);
    EXPECT_EQ(intOf("menu"), 2);
    EXPECT_EQ(k.constants[kEventMenuConstant], 2u);
    EXPECT_EQ(k.constants[kEventCodeConstant], 0u);
}

TEST_F(Menus, InsertPutsEntriesAtAPositionOfTheBarOrMakesOne) {
    // A window without a bar gets a new one.
    ASSERT_EQ(statement(R"(MENUINSERT w, 0, "T,A,0", "T,D,0")"), 0);
    ASSERT_EQ(textsOf(bar()), "A|D");
    ASSERT_EQ(statement(R"(MENUINSERT w, 1, "T,B,0", "I,InB,0,5", "T,C,0")"), 0);
    EXPECT_EQ(textsOf(bar()), "A|B|C|D");
    EXPECT_EQ(textsOf(::GetSubMenu(bar(), 1)), "InB");
    // Past the end the entries go last; an I before any T goes to the end of the bar.
    ASSERT_EQ(statement(R"(MENUINSERT w, 99, "T,E,0")"), 0);
    ASSERT_EQ(statement(R"(MENUINSERT w, 0, "I,Cmd,0,6")"), 0);
    EXPECT_EQ(textsOf(bar()), "A|B|C|D|E|Cmd");
}

TEST_F(Menus, EnablingAndCheckingAtTheEndsAndPastThem) {
    setBar(R"("T,First,0", "I,One,0,1", "T,Second,0", "S,Sub,0", "I,Deep,0,2", "T,Third,0")");
    HMENU deep = ::GetSubMenu(::GetSubMenu(bar(), 1), 0);

    struct Case {
        const char* line;
        HMENU (*menu)(HMENU bar, HMENU deep);
        UINT item;
        UINT by;
        UINT mask;
        UINT want;
    };
    auto barOf = [](HMENU b, HMENU) { return b; };
    auto deepOf = [](HMENU, HMENU d) { return d; };
    const Case cases[] = {
        {"MENUENABLETOP w, 0, 0", barOf, 0, MF_BYPOSITION, MF_GRAYED, MF_GRAYED},
        {"MENUENABLETOP w, 2, 0", barOf, 2, MF_BYPOSITION, MF_GRAYED, MF_GRAYED},
        {"MENUENABLETOP w, 0, 1", barOf, 0, MF_BYPOSITION, MF_GRAYED, 0},
        {"MENUENABLEITEM w, 2, 0", deepOf, 2026, MF_BYCOMMAND, MF_GRAYED, MF_GRAYED},
        {"MENUENABLEITEM w, 2, 5", deepOf, 2026, MF_BYCOMMAND, MF_GRAYED, 0},
        {"MENUCHECKITEM w, 2, 1", deepOf, 2026, MF_BYCOMMAND, MF_CHECKED, MF_CHECKED},
        {"MENUCHECKITEM w, 2, 0", deepOf, 2026, MF_BYCOMMAND, MF_CHECKED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(statement(c.line), 0);
        EXPECT_EQ(::GetMenuState(c.menu(bar(), deep), c.item, c.by) & c.mask, c.want);
    }
    // Positions and ids that are not there change nothing and are no error.
    for (const char* line : {"MENUENABLETOP w, 3, 0", "MENUENABLETOP w, -1, 0", "MENUENABLEITEM w, 99, 0",
                             "MENUCHECKITEM w, 99, 1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(statement(line), 0);
    }
    const UINT greyed[] = {0, 0, MF_GRAYED};
    for (UINT i = 0; i < 3; ++i) EXPECT_EQ(::GetMenuState(bar(), i, MF_BYPOSITION) & MF_GRAYED, greyed[i]);
    // A window without a bar: nothing happens.
    ASSERT_EQ(statement("OPENWINDOW frame, 0, 0, 100, 100, 0, 0, \"Bare\", onEvent"), 0);
    for (const char* line : {"MENUENABLETOP frame, 0, 0", "MENUENABLEITEM frame, 1, 0", "MENUCHECKITEM frame, 1, 1",
                             "MENUAPPENDITEM frame, 0, \"x\", 0, 1", "MENUREMOVEITEM frame, 0, 0"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(statement(line), 0);
    }
    EXPECT_EQ(::GetMenu(hwnd("frame")), nullptr);
}

TEST_F(Menus, AppendingAndRemovingAtTheEndsAndPastThem) {
    setBar(R"("T,First,0", "I,One,0,1", "T,Last,0", "I,Two,0,2", "I,Three,0,3")");
    // Negative positions are the first pop-up; past the last there is no pop-up to change.
    ASSERT_EQ(statement(R"(MENUAPPENDITEM w, -5, "Added", 0, 9)"), 0);
    ASSERT_EQ(statement(R"(MENUAPPENDITEM w, 1, "-", 0, 0)"), 0);
    ASSERT_EQ(statement(R"(MENUAPPENDITEM w, 1, "Checked", 8, 10)"), 0);
    ASSERT_EQ(statement(R"(MENUAPPENDITEM w, 2, "Nowhere", 0, 11)"), 0);
    // MF_POPUP is not taken from the program: the id stays a command id.
    ASSERT_EQ(statement(R"(MENUAPPENDITEM w, 0, "NotPopup", 16, 12)"), 0);
    EXPECT_EQ(textsOf(bar()), "First|Last");
    HMENU first = ::GetSubMenu(bar(), 0);
    HMENU last = ::GetSubMenu(bar(), 1);
    EXPECT_EQ(textsOf(first), "One|Added|NotPopup");
    EXPECT_EQ(::GetMenuItemID(first, 1), 9u + 2024);
    EXPECT_EQ(::GetMenuItemID(first, 2), 12u + 2024);
    EXPECT_EQ(textsOf(last), "Two|Three|-|Checked");
    EXPECT_EQ(::GetMenuState(last, 10 + 2024, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));

    // Texts are kept to 254 characters.
    ASSERT_EQ(statement("long$ = \"" + std::string(200, 'x') + "\""), 0);
    ASSERT_EQ(statement("long$ = long$ + \"" + std::string(100, 'x') + "\""), 0);
    ASSERT_EQ(statement("MENUAPPENDITEM w, 0, long$, 0, 13"), 0);
    char text[400] = {};
    EXPECT_EQ(::GetMenuStringA(first, 13 + 2024, text, sizeof text, MF_BYCOMMAND), 254);

    // Removing a command by id, from the last pop-up and from the first (negative position).
    ASSERT_EQ(statement("MENUREMOVEITEM w, 1, 3"), 0);
    ASSERT_EQ(statement("MENUREMOVEITEM w, -1, 1"), 0);
    ASSERT_EQ(statement("MENUREMOVEITEM w, 1, 99"), 0);
    ASSERT_EQ(statement("MENUREMOVEITEM w, 5, 2"), 0);
    EXPECT_EQ(textsOf(first), "Added|NotPopup|" + std::string(254, 'x'));
    EXPECT_EQ(textsOf(last), "Two|-|Checked");
    // Id 0 removes the pop-up itself, which goes; past the end nothing is removed.
    ASSERT_EQ(statement("MENUREMOVEITEM w, 2, 0"), 0);
    ASSERT_EQ(statement("MENUREMOVEITEM w, 1, 0"), 0);
    EXPECT_EQ(textsOf(bar()), "First");
    EXPECT_FALSE(::IsMenu(last));
    EXPECT_TRUE(::IsMenu(first));
}

TEST_F(Menus, MenuResourcesLoadByNumberAndNameAndFailWithoutChange) {
    setFileBar();
    HMENU fileBar = bar();
    struct Case {
        const char* line;
        int result;
    };
    // Not a menu: no change and 0. Numbers outside the resource ids load nothing.
    const Case misses[] = {{"loaded = MENULOAD(w, \"NOSUCHMENU\")", 0}, {"loaded = MENULOAD(w, 301)", 0},
                           {"loaded = MENULOAD(w, 0)", 0},              {"loaded = MENULOAD(w, 70000)", 0},
                           {"loaded = MENULOAD(w, -300)", 0}};
    for (const Case& c : misses) {
        SCOPED_TRACE(c.line);
        setInt("loaded", 5);
        ASSERT_EQ(statement(c.line), 0);
        EXPECT_EQ(intOf("loaded"), c.result);
        EXPECT_EQ(bar(), fileBar);
    }
    ASSERT_EQ(statement("loaded = MENULOAD(w, 300)"), 0);
    EXPECT_EQ(intOf("loaded"), 1);
    EXPECT_EQ(textsOf(bar()), "&Loaded");
    EXPECT_EQ(textsOf(::GetSubMenu(bar(), 0)), "&One|&Two");
    EXPECT_FALSE(::IsMenu(fileBar));  // the replaced bar went
    ASSERT_EQ(statement("loaded = MENULOAD(w, 150.0 * 2)"), 0);
    EXPECT_EQ(intOf("loaded"), 1);
    ASSERT_EQ(statement("loaded = MENULOAD(w, \"namedbar\")"), 0);
    EXPECT_EQ(intOf("loaded"), 1);
    EXPECT_EQ(textsOf(bar()), "&Named");
    // A window variable without a window: loaded, and nothing keeps the menu. (Fifty loads: the
    // system's own windows come and go by a few handles meanwhile; a kept menu would be fifty.)
    const long before = menusHeld();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(statement("loaded = MENULOAD(empty, 300)"), 0);
        EXPECT_EQ(intOf("loaded"), 1);
    }
    EXPECT_LT(menusHeld() - before, 10);
}

TEST_F(Menus, APopUpMenuShowsAtTheClientPointAndAPickReachesTheHandler) {
    // While the pop-up menu's loop runs, a thread timer notes where the menu is and picks its
    // second item with the keyboard.
    shownPopup = RECT{};
    ::SetTimer(nullptr, 0, 200, pickSecondItem);
    ASSERT_EQ(statement(R"(MENUPOPUP w, 0, 0, "I,&Red,0,31", "I,&Blue,0,32", "T,&More,0", "I,Inner,0,33")"), 0);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd("w"), &origin);
    EXPECT_EQ(shownPopup.left, origin.x);
    EXPECT_EQ(shownPopup.top, origin.y);
    pumpMessages();
    EXPECT_EQ(intOf("picks"), 1);
    EXPECT_EQ(intOf("menu"), 32);
}

TEST_F(Menus, EveryErrorOfTheMenuStatementsAndNothingBuiltOnOne) {
    setFileBar();
    HMENU fileBar = bar();
    struct ErrorCase {
        const char* line;
        int error;
    };
    const ErrorCase cases[] = {
        {R"(MENUSETBAR w, "T,Ok,0", "X,Bad,0")", 1},
        {R"(MENUSETBAR w, "t,lower,0")", 1},
        {R"(MENUSETBAR w, "I")", 1},
        {R"(MENUSETBAR w, "^")", 1},
        {R"(MENUSETBAR w, "")", 1},
        {R"(MENUSETBAR w, "I,NoComma")", 1},
        {R"(MENUSETBAR w, "I,Text,(1+")", 18},
        {R"(MENUSETBAR w, "I,Text,0,nosuch(")", 18},
        {R"(MENUSETBAR w, "I,Text,@NOSYMBOL")", 24},
        {R"(MENUSETBAR w, 5)", 14},
        {R"(MENUSETBAR n, "T,A,0")", 14},
        {R"(MENUSETBAR 12345, "T,A,0")", 25},
        {R"(MENUINSERT w, "x", "T,A,0")", 19},
        {R"(MENUINSERT w, 0, "Q,A,0")", 1},
        {R"(MENUINSERT 12345, 0, "T,A,0")", 25},
        {R"(MENUPOPUP w, 0, "I,A,0")", 19},
        {R"(MENUPOPUP w, 0)", 56},
        {R"(MENUPOPUP w, 0, 0, "Z,A,0")", 1},
        {R"(MENUPOPUP 12345, 0, 0, "I,A,0")", 25},
        {"loaded = MENULOAD(w, w)", 56},
        {"loaded = MENULOAD(12345, 300)", 25},
        {"MENUENABLETOP w, 0", 56},
        {"MENUENABLETOP w, 0, 1, 2", 56},
        {"MENUENABLETOP empty, 0, 1", 25},
        {"MENUENABLETOP 12345, 0, 1", 25},
        {"MENUENABLEITEM w, 1", 56},
        {"MENUENABLEITEM empty, 1, 1", 25},
        {"MENUCHECKITEM w, 1, 1, 1", 56},
        {"MENUCHECKITEM empty, 1, 1", 25},
        {"MENUAPPENDITEM empty, 0, \"x\", 0, 1", 25},
        {"MENUAPPENDITEM w, 0, \"x\", 0", 56},
        {"MENUAPPENDITEM w, 0, 5, 0, 1", 14},
        {"MENUREMOVEITEM empty, 0, 1", 25},
        {"MENUREMOVEITEM w, 0", 56},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(statement(c.line), c.error);
        EXPECT_EQ(bar(), fileBar);
        EXPECT_EQ(textsOf(bar()), "&File");
    }
    // A window variable without a window: the statements that build menus build nothing and
    // report nothing.
    for (const char* line : {R"(MENUSETBAR empty, "T,A,0")", R"(MENUINSERT empty, 0, "T,A,0")",
                             R"(MENUPOPUP empty, 0, 0, "I,A,0")"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(statement(line), 0);
    }
}

TEST_F(Menus, AnMdiFrameKeepsItsWindowMenuWhenItsBarIsReplaced) {
    ASSERT_EQ(statement("OPENWINDOW frame, 0, 0, 300, 200, 0x20, 0, \"Frame\", onEvent"), 0);
    CKestrunWnd* f = window("frame");
    ASSERT_NE(f, nullptr);
    HMENU windowMenu = f->mdiWindowMenu;
    ASSERT_NE(windowMenu, nullptr);
    ASSERT_EQ(statement(R"(MENUSETBAR frame, "T,&File,0", "I,&Quit,0,1")"), 0);
    EXPECT_EQ(textsOf(::GetMenu(hwnd("frame"))), "&File");
    EXPECT_TRUE(::IsMenu(windowMenu));
    // Document windows still open in the frame, whose MDI client lists them in that menu.
    ASSERT_EQ(statement("OPENWINDOW doc, 0, 0, 100, 80, 0, frame, \"Doc\", onEvent"), 0);
    EXPECT_NE(hwnd("doc"), nullptr);
    EXPECT_TRUE(::IsMenu(windowMenu));
}

TEST_F(Menus, FiveHundredBarsBuiltAndReplacedLeaveNoMenus) {
    auto cycle = [&] {
        ASSERT_EQ(statement(R"(MENUSETBAR w, "T,&File,0", "I,&Open,0,1", "S,&Recent,0", "I,One,0,2",)"
                            R"( "T,-,0", "I,Hidden,0,3", "T,&Edit,0", "I,&Undo,0,4")"),
                  0);
        ASSERT_EQ(statement(R"(MENUINSERT w, 1, "T,&View,0", "I,&Zoom,0,5")"), 0);
        ASSERT_EQ(statement("MENUREMOVEITEM w, 1, 0"), 0);
        ASSERT_EQ(statement("loaded = MENULOAD(w, 300)"), 0);
    };
    cycle();
    const long before = menusHeld();
    const int cycles = leakCycles(500);
    for (int i = 0; i < cycles; ++i) cycle();
    const long after = menusHeld();
    // A leak in the cycle shows as a menu a cycle or more.
    EXPECT_LE(after - before, 10);
    std::printf("menus held %ld -> %ld\n", before, after);
}

}  // namespace
}  // namespace kestrun::test
