// Measuring text in a window's font, setting a window's icon, and the errors of those statements
// and of the two choosers (the choosers themselves are driven end to end, tests/e2e/examples).
#include <cstring>
#include <string>

#include "window_harness.h"

namespace kestrun::test {
namespace {

// The program opens only w and the modeless dialog d, then stops at END with both still open;
// empty is never opened, and the other variables are outputs or wrong-typed arguments for the
// single statements the tests run afterwards.
const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM d : DIALOG
DIM cx : INT
DIM cy : INT
DIM n : INT
DIM f : FLOAT
DIM size : INT
DIM weight : INT
DIM flags : INT
DIM colour : INT
DIM face : STRING
OPENWINDOW w, 0, 0, 300, 200, 0, 0, "Extent", onEvent
DIALOGCREATE d, 0, 0, 200, 100, 0xC80000, 0, "Icon dialog", onEvent
DIALOGSHOWMODELESS d
END
SUB onEvent
  RETURN
)";

class TextExtentAndIcon : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        // A run code of 0 means no error box showed, so every test starts from the open window and
        // dialog.
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
    }
    // The extent TEXTEXTENT gives for text (a source literal) in the window's current font.
    SIZE extentOf(const std::string& literal) {
        // Both outputs start at -1, so an output that TEXTEXTENT leaves unwritten reads -1 instead
        // of the previous measure.
        setInt("cx", -1);
        setInt("cy", -1);
        // The argument is spliced in as source text, so a literal must bring its own quotes, and a
        // variable name or an expression works as well.
        EXPECT_EQ(statement("TEXTEXTENT w, " + literal + ", cx, cy"), 0) << literal;
        return SIZE{intOf("cx"), intOf("cy")};
    }
    // The extent the platform gives for text in the font face at points on the window's screen.
    SIZE platformExtent(const char* face, int points, const std::string& text) {
        HDC screen = ::GetDC(hwnd("w"));
        LOGFONTA logFont{};
        lstrcpynA(logFont.lfFaceName, face, LF_FACESIZE);
        // A negative height asks the platform for a character height; at 96 pixels per inch, 10
        // points gives MulDiv(10, 96, 72) = 13, so lfHeight is -13.
        logFont.lfHeight = -::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
        // Weight 400 is the weight every SETFONT in these tests uses, so both sides measure the
        // same font.
        logFont.lfWeight = 400;
        logFont.lfQuality = 1;
        HFONT font = ::CreateFontIndirectA(&logFont);
        // The font is selected only for the measure, and the previous object is put back before
        // DeleteObject, as a font still selected into a context is not to be deleted.
        HGDIOBJ previous = ::SelectObject(screen, font);
        SIZE extent{};
        ::GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &extent);
        ::SelectObject(screen, previous);
        ::DeleteObject(font);
        ::ReleaseDC(hwnd("w"), screen);
        return extent;
    }
    // The window's current font's height, as the platform reports it.
    int platformFontHeight(const char* face, int points) { return platformExtent(face, points, "Xg").cy; }
};

TEST_F(TextExtentAndIcon, ExtentsGrowWithTextAndFontAndMatchThePlatform) {
    ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 10, 400"), 0);
    const SIZE shortText = extentOf("\"Hello\"");
    const SIZE longText = extentOf("\"Hello, wide world\"");
    EXPECT_GT(shortText.cx, 0);
    EXPECT_GT(longText.cx, shortText.cx);
    // Length changes only the width; within one font every text has the same height.
    EXPECT_EQ(longText.cy, shortText.cy);
    const SIZE platformShort = platformExtent("Tahoma", 10, "Hello");
    // Matching the platform's own measure shows that TEXTEXTENT uses the face and point size
    // SETFONT gave.
    EXPECT_EQ(shortText.cx, platformShort.cx);
    EXPECT_EQ(shortText.cy, platformShort.cy);

    ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 24, 400"), 0);
    const SIZE bigText = extentOf("\"Hello\"");
    EXPECT_GT(bigText.cx, shortText.cx);
    EXPECT_GT(bigText.cy, shortText.cy);
    const SIZE platformBig = platformExtent("Tahoma", 24, "Hello");
    EXPECT_EQ(bigText.cx, platformBig.cx);
    EXPECT_EQ(bigText.cy, platformBig.cy);

    // A text from a variable and from an expression measure as the literal does.
    ASSERT_EQ(statement("face = \"Hello\""), 0);
    // The font is still the 24-point one set above, so the variable is compared with bigText.
    EXPECT_EQ(extentOf("face").cx, bigText.cx);
    EXPECT_EQ(extentOf("face + \", wide world\"").cx, extentOf("\"Hello, wide world\"").cx);
}

TEST_F(TextExtentAndIcon, AnEmptyTextIsNoWidthAndTheFontsHeight) {
    for (int points : {10, 24}) {
        ASSERT_EQ(statement("SETFONT w, \"Tahoma\", " + std::to_string(points) + ", 400"), 0);
        const SIZE empty = extentOf("\"\"");
        EXPECT_EQ(empty.cx, 0) << points;
        // An empty text still has the font's full height, the same as the platform's height for
        // "Xg" and as one letter's.
        EXPECT_EQ(empty.cy, platformFontHeight("Tahoma", points)) << points;
        EXPECT_EQ(empty.cy, extentOf("\"x\"").cy) << points;
    }
}

TEST_F(TextExtentAndIcon, OutputsThatAreNoIntVariablesAreLeftOut) {
    setInt("cy", -1);
    // The literal 5 is not an INT variable, yet the statement still succeeds and fills cy; the
    // next lines do the same with the FLOAT f in the height's place.
    EXPECT_EQ(statement("TEXTEXTENT w, \"abc\", 5, cy"), 0);
    EXPECT_GT(intOf("cy"), 0);
    setInt("cx", -1);
    EXPECT_EQ(statement("TEXTEXTENT w, \"abc\", cx, f"), 0);
    EXPECT_GT(intOf("cx"), 0);
}

TEST_F(TextExtentAndIcon, MeasuringLeavesTheWindowsPictureAndHandlesAlone) {
    ASSERT_EQ(statement("SETFONT w, \"Tahoma\", 12, 400"), 0);
    const COLORREF before = surfacePixel(window("w"), 5, 5);
    // A GDI object made by each measure and not freed would raise this count across the 200 loops.
    const long start = gdiObjectsHeld();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(statement("TEXTEXTENT w, \"Measured\", cx, cy"), 0);
    EXPECT_EQ(gdiObjectsHeld(), start);
    EXPECT_EQ(surfacePixel(window("w"), 5, 5), before);
    // The drawing position is not moved by measuring.
    ASSERT_EQ(statement("MOVETO w, 7, 9"), 0);
    ASSERT_EQ(statement("TEXTEXTENT w, \"Measured\", cx, cy"), 0);
    EXPECT_EQ(window("w")->currentX, 7);
    EXPECT_EQ(window("w")->currentY, 9);
}

TEST_F(TextExtentAndIcon, TheIconIsSetOnWindowsAndDialogs) {
    HICON icon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING));
    ASSERT_NE(icon, nullptr);
    // The icon handle reaches the program as an INT, cut to its low 32 bits.
    setInt("n", static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(icon)));
    ASSERT_EQ(statement("SETWINDOWICON w, n"), 0);
    // WM_GETICON with ICON_BIG answers the large icon now set on the window.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(hwnd("w"), WM_GETICON, ICON_BIG, 0)), icon);

    HICON other = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION));
    setInt("n", static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(other)));
    ASSERT_EQ(statement("SETWINDOWICON d, n"), 0);
    Variable* dialog = variable("d");
    ASSERT_NE(dialog, nullptr);
    // The dialog variable holds its object's address as a 32-bit word, like a WINDOW variable, but
    // window() accepts only TypeWindow, so the word is read here directly.
    std::uint32_t object = 0;
    std::memcpy(&object, dialog->data, sizeof object);
    auto* dialogObject = reinterpret_cast<win32::WindowObject*>(static_cast<std::uintptr_t>(object));
    ASSERT_NE(dialogObject, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(dialogObject->hwnd(), WM_GETICON, ICON_BIG, 0)), other);
}

struct ErrorCase {
    const char* line;
    int error;
};

TEST_F(TextExtentAndIcon, EveryErrorOfTheChoosersIconAndExtent) {
    // Each line runs alone after the program's run; in this table every wrong argument count
    // expects 56, and every unopened window or plain number in a window's place expects 25.
    const ErrorCase cases[] = {
        {"n = CHOOSECOLOUR()", 56},
        {"n = CHOOSECOLOUR(w, 0, 0)", 56},
        {"n = CHOOSECOLOUR(empty)", 25},
        {"n = CHOOSECOLOUR(12345, 0)", 25},
        {"n = CHOOSECOLOUR(w, face)", 19},
        {"face = CHOOSEFONT(w, size, weight, flags)", 56},
        {"face = CHOOSEFONT(w, size, weight, flags, colour, \"Arial\", 1)", 56},
        {"face = CHOOSEFONT(empty, size, weight, flags, colour)", 25},
        {"face = CHOOSEFONT(w, f, weight, flags, colour)", 20},
        {"face = CHOOSEFONT(w, size, weight, flags, nosuch)", 10},
        {"SETWINDOWICON w", 56},
        {"SETWINDOWICON w, 1, 2", 56},
        {"SETWINDOWICON empty, 1", 25},
        {"SETWINDOWICON w, face", 19},
        {"TEXTEXTENT w, \"a\", cx", 56},
        {"TEXTEXTENT w, \"a\", cx, cy, n", 56},
        {"TEXTEXTENT empty, \"a\", cx, cy", 25},
        {"TEXTEXTENT d, \"a\", cx, cy", 14},
        {"TEXTEXTENT w, n, cx, cy", 14},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;
}

}  // namespace
}  // namespace kestrun::test
