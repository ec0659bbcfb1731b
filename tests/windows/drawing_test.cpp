// The drawing statements, checked by reading the surface's pixels where the platform's rules put
// them, their errors, and the pens and fonts they make and drop.
#include "window_harness.h"

namespace kestrun::test {
namespace {

// Exercises the drawing statements by running a program that opens window `w` with a handler that
// does nothing, and leaves the window variable `empty` unopened for the error cases. Each test
// puts the surface back to white and the starting pen and mode state with resetWindow. It then
// runs statements one at a time through statement and reads the window's own surface back through
// at and count. Other tests compare gdiObjectsHeld before and after many rounds of pen and font
// changes. They also read the window's pen and font handles with GetObjectA, and list the error
// code each malformed statement returns.
const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM n : INT
DIM h : INT
DIM x : INT
DIM y : INT
OPENWINDOW w, 0, 0, 400, 300, 0, 0, "Drawing", onEvent
END
SUB onEvent
  RETURN
)";


class Drawing : public WindowProgram {
protected:
    // The run must succeed and `w` must have a window handle, or every later pixel read would go
    // to a missing surface.
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
    }
    // Back to a white surface and the state a new window starts with.
    void resetWindow() {
        // Mode 2 is the opaque background mode, as the text test shows by switching to 1 for a
        // transparent one; MOVETO 0, 0 matters because statements that take no start point draw
        // from the current position.
        for (const char* line : {"CLEARWINDOW w, 0xFFFFFF", "SETPENSTYLE w, 0, 1", "SETPENCOLOR w, 0", "SETDRAWMODE w, 13",
                                 "SETBKMODE w, 2", "SETTEXTBKCOLOR w, 0xFFFFFF", "MOVETO w, 0, 0"})
            ASSERT_EQ(statement(line), 0) << line;
    }
    // Pixels come from the window's surface, not the screen, so they can be read even where the
    // window is covered or smaller than the surface.
    COLORREF at(int x, int y) { return surfacePixel(window("w"), x, y); }
    // Pixels of exactly colour in a rectangle of the surface.
    int count(const RECT& area, COLORREF colour) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += at(x, y) == colour;
        return n;
    }
};

struct PixelCheck {
    int x, y;
    COLORREF colour;
};
// The name becomes the failure trace, and the lines run in order before any pixel is checked.
struct DrawCase {
    const char* name;
    std::vector<const char*> lines;
    std::vector<PixelCheck> pixels;
};

TEST_F(Drawing, ShapesLinesFillsAndModesLandOnTheRightPixels) {
    // Colours are COLORREF with red in the low byte, so 0xFF shows as kRed and 0xFF0000 as kBlue.
    // RECTANGLE takes x, y, width, height: 10, 10, 40, 30 covers x 10 to 49 and y 10 to 39, hence
    // 49,39 drawn and 50,40 white. ELLIPSE also takes a box, so 100, 100, 60, 40 centres at
    // 130,120. CIRCLE takes centre and radius. XOR of white with red 0xFF gives 0xFFFF00. A
    // statement without a colour uses the pen's colour, black after the reset.
    const DrawCase cases[] = {
        {"line: the start pixel is drawn, the end pixel is not",
         {"LINE w, 10, 10, 50, 10, 0xFF"},
         {{10, 10, kRed}, {49, 10, kRed}, {50, 10, kWhite}, {30, 11, kWhite}}},
        {"lines from the current position join",
         {"MOVETO w, 10, 20", "LINE w, 40, 20", "LINE w, 40, 50"},
         {{10, 20, kBlack}, {39, 20, kBlack}, {40, 20, kBlack}, {40, 49, kBlack}, {40, 50, kWhite}}},
        {"rectangle outline in the pen's colour, hollow",
         {"SETPENCOLOR w, 0xFF", "RECTANGLE w, 10, 10, 40, 30"},
         {{10, 10, kRed}, {49, 39, kRed}, {50, 40, kWhite}, {30, 25, kWhite}}},
        {"rectangle with outline and fill",
         {"RECTANGLE w, 10, 10, 40, 30, 0xFF0000, 0x00FF00"},
         {{10, 10, kBlue}, {49, 25, kBlue}, {30, 25, kGreen}}},
        {"ellipse: filled centre, empty box corner",
         {"ELLIPSE w, 100, 100, 60, 40, 0, 0xFF"},
         {{130, 120, kRed}, {101, 101, kWhite}, {130, 100, kBlack}}},
        {"circle: the radius reaches the outline, the centre stays empty",
         {"CIRCLE w, 200, 100, 20, 0xFF0000"},
         {{200, 80, kBlue}, {180, 100, kBlue}, {200, 100, kWhite}, {184, 84, kWhite}}},
        {"circle without radius draws nothing", {"CIRCLE w, 200, 100"}, {{200, 100, kWhite}}},
        {"wide pen", {"SETPENSTYLE w, 0, 5", "LINE w, 10, 100, 100, 100, 0"}, {{50, 98, kBlack}, {50, 102, kBlack}, {50, 104, kWhite}}},
        {"XOR drawn once shows, twice gives the background back",
         {"SETDRAWMODE w, 7", "RECTANGLE w, 10, 10, 40, 30, 0xFF"},
         {{10, 10, 0xFFFF00}, {30, 25, kWhite}}},
        {"XOR twice", {"SETDRAWMODE w, 7", "RECTANGLE w, 10, 10, 40, 30, 0xFF", "RECTANGLE w, 10, 10, 40, 30, 0xFF"}, {{10, 10, kWhite}}},
        {"flood fill stops at the border",
         {"RECTANGLE w, 10, 10, 40, 30, 0", "FLOODFILL w, 20, 20, 0xFF00"},
         {{20, 20, kGreen}, {48, 38, kGreen}, {10, 10, kBlack}, {60, 60, kWhite}}},
        {"pixel set and read back", {"SETPIXEL w, 5, 5, 0x123456", "SETPIXEL w, 6, 5"}, {{5, 5, 0x123456}, {6, 5, kBlack}}},
        {"clearing reaches beyond the window's size",
         {"LINE w, 0, 0, 100, 0", "CLEARWINDOW w, 0xFF0000"},
         {{10, 0, kBlue}, {900, 700, kBlue}}},
    };
    // Each case starts from a reset window, so no case sees another's drawing; an ASSERT failure
    // returns from the test body and skips the remaining cases too.
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetWindow();
        for (const char* line : c.lines) ASSERT_EQ(statement(line), 0) << line;
        for (const PixelCheck& p : c.pixels) EXPECT_EQ(at(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }

    // A dashed pen of width 1 leaves gaps; wider, the platform draws it solid.
    resetWindow();
    // Style 1 at width 1 must leave gaps: between 50 and 190 black pixels out of the 200 in the
    // row, so neither solid nor empty.
    ASSERT_EQ(statement("SETPENSTYLE w, 1, 1"), 0);
    ASSERT_EQ(statement("LINE w, 10, 120, 210, 120, 0"), 0);
    const int dashed = count(RECT{10, 120, 210, 121}, kBlack);
    EXPECT_GT(dashed, 50);
    EXPECT_LT(dashed, 190);
    // The same style at width 3 counts all 200 pixels black.
    ASSERT_EQ(statement("SETPENSTYLE w, 1, 3"), 0);
    ASSERT_EQ(statement("LINE w, 10, 140, 210, 140, 0"), 0);
    EXPECT_EQ(count(RECT{10, 140, 210, 141}, kBlack), 200);
}

TEST_F(Drawing, TextTakesThePenColourAndItsBackgroundMode) {
    resetWindow();
    ASSERT_EQ(statement("SETPENCOLOR w, 0xFF"), 0);
    ASSERT_EQ(statement("SETTEXTBKCOLOR w, 0xFF0000"), 0);
    ASSERT_EQ(statement("MOVETO w, 10, 10"), 0);
    // PRINT starts at the current position and moves it past the text, so GETDRAWPOSITION's x
    // gives the right edge used for the counted rectangle below.
    ASSERT_EQ(statement("PRINT w, \"WWW\""), 0);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    // The rectangle spans 16 rows from the text's top, wide enough to hold red glyph pixels and
    // the blue cell background around them.
    const RECT opaque{10, 10, intOf("x"), 26};
    EXPECT_GT(count(opaque, kRed), 20) << "the text is in the pen's colour";
    EXPECT_GT(count(opaque, kBlue), 20) << "an opaque background fills the text's cell";
    ASSERT_EQ(statement("SETBKMODE w, 1"), 0);
    ASSERT_EQ(statement("MOVETO w, 10, 40"), 0);
    ASSERT_EQ(statement("PRINT w, \"WWW\""), 0);
    // Both prints write the same "WWW" in the same font from x 10, so the earlier x still bounds
    // the second line.
    const RECT transparent{10, 40, intOf("x"), 56};
    EXPECT_GT(count(transparent, kRed), 20);
    EXPECT_EQ(count(transparent, kBlue), 0) << "a transparent background leaves the surface";
}

TEST_F(Drawing, ColoursPixelsReadBackAndPositions) {
    // Each RGB component lands in its own byte, red lowest: 255, 0x80, 1 gives 0x0180FF.
    ASSERT_EQ(statement("n = RGB(255, 0x80, 1)"), 0);
    EXPECT_EQ(intOf("n"), 0x0180FF);
    // Out-of-range components keep only their low byte: 257 becomes 1 and -1 becomes 0xFF, giving
    // 0x00FF01.
    ASSERT_EQ(statement("n = RGB(257, -1, 0)"), 0);
    EXPECT_EQ(intOf("n"), 0x00FF01);
    resetWindow();
    ASSERT_EQ(statement("SETPIXEL w, 7, 8, 0x123456"), 0);
    ASSERT_EQ(statement("n = GETPIXEL(w, 7, 8)"), 0);
    EXPECT_EQ(intOf("n"), 0x123456);
    // A point outside the surface answers CLR_INVALID instead of failing the statement.
    ASSERT_EQ(statement("n = GETPIXEL(w, 5000, 5000)"), 0);
    EXPECT_EQ(static_cast<COLORREF>(intOf("n")), CLR_INVALID);
    // A four-coordinate LINE leaves the draw position at its end point, 70,80.
    ASSERT_EQ(statement("LINE w, 5, 6, 70, 80"), 0);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    EXPECT_EQ(intOf("x"), 70);
    EXPECT_EQ(intOf("y"), 80);
}

TEST_F(Drawing, FontsChangeTheTextsSize) {
    resetWindow();
    ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 8, 400"), 0);
    ASSERT_EQ(statement("PRINT w, \"MMMM\""), 0);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    // Measured from x 0, where resetWindow left the position, so the end x is the text's width.
    const int small = intOf("x");
    ASSERT_EQ(statement("MOVETO w, 0, 50"), 0);
    // The fifth argument 0x11 gives both italic and underline, as the LOGFONT checks below
    // confirm.
    ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 24, 700, 0x11"), 0);
    ASSERT_EQ(statement("PRINT w, \"MMMM\""), 0);
    ASSERT_EQ(statement("GETDRAWPOSITION w, x, y"), 0);
    EXPECT_GT(intOf("x"), 2 * small);
    LOGFONTA font{};
    // Reads the handle the window keeps, so this checks the font the window owns, not just what
    // was drawn.
    ASSERT_GT(::GetObjectA(window("w")->font.get(), sizeof font, &font), 0);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_TRUE(font.lfItalic);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
}

// A draw context held open for library code: pen and font changes inside it are drawn with, kept
// when it is released, and no GDI object is deleted twice or left behind.
TEST_F(Drawing, PenAndFontChangesInsideAnOpenDrawContextLeakNothing) {
    resetWindow();
    // Every round opens the context, which raises drawNesting to 1, replaces the pen twice and the
    // font once while it is open, draws, and releases it back to 0.
    auto changeInsideOpenContext = [&] {
        ASSERT_EQ(statement("h = GETDRAWCONTEXT(w)"), 0);
        ASSERT_NE(intOf("h"), 0);
        EXPECT_EQ(window("w")->drawNesting, 1);
        ASSERT_EQ(statement("SETPENCOLOR w, 0xFF"), 0);
        ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 10, 400"), 0);
        ASSERT_EQ(statement("SETPENCOLOR w, 0xFF00"), 0);
        ASSERT_EQ(statement("LINE w, 0, 50, 100, 50"), 0);
        ASSERT_EQ(statement("RELEASEDRAWCONTEXT w, h"), 0);
        EXPECT_EQ(window("w")->drawNesting, 0);
    };
    // A first round runs outside the measurement, so objects it creates and keeps are not counted
    // as growth.
    changeInsideOpenContext();
    const long before = gdiObjectsHeld();
    for (int i = 0; i < 200; ++i) changeInsideOpenContext();
    // Each of the 200 rounds makes two pens and a font, so even one object kept per round would
    // exceed the margin of 20.
    EXPECT_LE(gdiObjectsHeld() - before, 20);
    EXPECT_EQ(at(50, 50), kGreen) << "drawn with the last pen set inside the context";
    // Drawn after the release: the pen set inside the context must still be the window's, which
    // its LOGPEN colour confirms.
    ASSERT_EQ(statement("LINE w, 0, 60, 100, 60"), 0);
    EXPECT_EQ(at(50, 60), kGreen) << "the pen stays the window's after the release";
    LOGPEN pen{};
    ASSERT_EQ(::GetObjectA(window("w")->pen.get(), sizeof pen, &pen), static_cast<int>(sizeof pen));
    EXPECT_EQ(pen.lopnColor, kGreen);
    // A handle that is not the open context releases nothing.
    ASSERT_EQ(statement("RELEASEDRAWCONTEXT w, 12345"), 0);
    EXPECT_EQ(window("w")->drawNesting, 0);
}

TEST_F(Drawing, TenThousandDrawingStatementsLeaveTheGdiCountWhereItWas) {
    resetWindow();
    const long before = gdiObjectsHeld();
    // The round count comes from leakCycles; each round replaces the pen, the font (sizes 8 to 12)
    // and the text background, then draws.
    const int cycles = leakCycles(2000);
    for (int i = 1; i <= cycles; ++i) {
        const std::string n = std::to_string(i);
        // i % 300 keeps each line inside the window's 300 rows.
        const std::string row = std::to_string(i % 300);
        ASSERT_EQ(statement("SETPENCOLOR w, RGB(" + n + ", 0, 0)"), 0);
        ASSERT_EQ(statement("SETFONT w, \"Tahoma\", " + std::to_string(8 + i % 5) + ", 400"), 0);
        ASSERT_EQ(statement("SETTEXTBKCOLOR w, RGB(0, " + n + ", 0)"), 0);
        ASSERT_EQ(statement("LINE w, 0, " + row + ", 399, " + row), 0);
        ASSERT_EQ(statement("RECTANGLE w, " + std::to_string(i % 200) + ", 10, 50, 50, 0xFF, 0xFF00"), 0);
    }
    EXPECT_LE(gdiObjectsHeld() - before, 20);
}

struct ErrorCase {
    const char* line;
    int error;
};

TEST_F(Drawing, EveryErrorOfTheDrawingStatements) {
    // 56 answers too few or too many arguments and 25 a window argument that holds no open window,
    // `empty` or 4711; the six-argument SETFONT gives 30, the seven-argument ELLIPSE 1, and a
    // literal 5 where GETDRAWPOSITION writes x gives 14.
    const ErrorCase cases[] = {
        {"SETBKMODE w", 56},
        {"SETBKMODE empty, 1", 25},
        {"SETPENCOLOR w", 56},
        {"SETTEXTBKCOLOR w, 1, 2", 56},
        {"SETDRAWMODE empty, 1", 25},
        {"SETFONT w, \"Tahoma\", 12", 56},
        {"SETFONT w, \"Tahoma\", 12, 400, 0, 99", 30},
        {"SETFONT empty, \"Tahoma\", 12, 400", 25},
        {"FLOODFILL w, 1, 2", 56},
        {"LINE w, 1", 56},
        {"LINE w, 1, 2, 3, 4, 5, 6", 56},
        {"SETPIXEL w, 1", 56},
        {"RECTANGLE w, 1, 2, 3", 56},
        {"CIRCLE w, 1", 56},
        {"ELLIPSE w, 1, 2, 3", 56},
        {"ELLIPSE w, 1, 2, 3, 4, 5, 6, 7", 1},
        {"SETPENSTYLE w, 1", 56},
        {"SETPENSTYLE empty, 1, 1", 25},
        {"h = GETDRAWCONTEXT(empty)", 25},
        {"RELEASEDRAWCONTEXT w", 56},
        {"n = GETPIXEL(w, 1)", 56},
        {"CLEARWINDOW w", 56},
        {"CLEARWINDOW 4711, 0", 25},
        {"GETDRAWPOSITION w, x", 56},
        {"GETDRAWPOSITION w, 5, y", 14},
        {"GETCARETPOS w, x", 56},
        {"GETCARETPOS empty, x, y", 25},
        {"MOVETO w, 1", 56},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;
    // GETDRAWCONTEXT(empty) fails before opening anything, so the nesting count stays 0.
    EXPECT_EQ(window("w")->drawNesting, 0) << "no failed statement left a scope open";
    // A rectangle with more arguments than it uses draws nothing and reports nothing.
    resetWindow();
    // Seven arguments still return 0; the red fill given would have reached 30,25, so white there
    // means nothing was drawn.
    EXPECT_EQ(statement("RECTANGLE w, 10, 10, 40, 30, 0, 0xFF, 7"), 0);
    EXPECT_EQ(at(30, 25), kWhite);
}

}  // namespace
}  // namespace kestrun::test
