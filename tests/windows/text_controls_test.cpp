// Edit and rich-edit boxes through CONTROLCMD: lines and selections read at the start, middle
// and end, text saved into and loaded from STRING and FILE variables (plain and rich text, of
// every size up to more than the target holds), formats read back through the control's own
// messages, printing rendered page by page, and every error of the sub-commands.
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "kestrun_dlg.h"
#include "rich_edit_printing.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

// A dialog with a multi-line edit box (1), a multi-line rich-edit box (2) and a push button (3).
// `closer()` closes the dialog while a statement's arguments are fetched.
const char kTextProgram[] = R"(DIM d : DIALOG
DIM r : INT
DIM a : INT
DIM b : INT
DIM u : UINT
DIM c : CHAR
DIM t : STRING
DIM s : STRING
DIM small$[10] : ISTRING
DIM big$[20000] : ISTRING
DIM f : FILE
DIM bf : BFILE
DIM path : STRING
DIM head : STRING
DIALOGCREATE d, 10, 10, 420, 330, 0xC80000, 0, "Text", onDialog
ADDCONTROLS d, "E,,10,10,380,100,0x1044,1", "RE,,10,120,380,150,0x1044,2", "B,Go,10,280,80,20,0,3"
END
SUB onDialog
  RETURN
SUB closer
  DIALOGCLOSE d
  RETURN 1
)";

// Fixture for every test below: each one starts from a fresh run of kTextProgram with the dialog
// shown, and the helpers reach the controls through the dialog address kept in the storage of
// variable d.
class TextControls : public WindowProgram {
protected:
    // The order matters: run declares d and creates the dialog, and only DIALOGSHOWMODELESS
    // creates the windows that item() looks up. The ASSERTs stop a test before it talks to missing
    // controls.
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kTextProgram), 0);
        ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
        ASSERT_NE(item(1), nullptr);
        ASSERT_NE(item(2), nullptr);
    }

    // Reads the first four bytes of d's storage as a 32-bit word and uses that word as the
    // dialog's address. Gives nullptr when d is unknown or has no storage.
    CKestrunDlg* dialog() {
        Variable* v = variable("d");
        if (!v || !v->data) return nullptr;
        std::uint32_t word;
        std::memcpy(&word, v->data, sizeof word);
        return reinterpret_cast<CKestrunDlg*>(static_cast<std::uintptr_t>(word));
    }
    // Control ids from the program are shifted by kControlIdOffset before the lookup. A closed
    // dialog or one with no window gives nullptr, which the closing test checks for.
    HWND item(int id) {
        CKestrunDlg* d = dialog();
        return d && d->hwnd() ? ::GetDlgItem(d->hwnd(), id + kControlIdOffset) : nullptr;
    }
    HWND edit() { return item(1); }
    HWND rich() { return item(2); }

    // The buffer gets one extra byte for the terminator and is then cut to the count
    // GetWindowTextA reports, so the string holds no trailing zero. An empty control gives length
    // 0, a one-byte buffer and "".
    static std::string windowText(HWND control) {
        const int length = ::GetWindowTextLengthA(control);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextA(control, &text[0], length + 1)));
        return text;
    }

    // Writes text into a STRING variable's storage (cut to its capacity).
    void setText(const std::string& name, const std::string& text) {
        Variable* v = variable(name);
        ASSERT_TRUE(v && v->data && v->capacity > 0) << name;
        // capacity - 1 leaves room for the terminator. With a capacity of 4, "keep" is stored as
        // "kee" followed by a zero.
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(v->capacity - 1));
        std::memcpy(v->data, text.data(), n);
        v->data[n] = 0;
    }

    // Runs "r = CONTROLCMD(d, id, arguments)" and gives r.
    std::int32_t intCommand(int id, const std::string& arguments) {
        // EXPECT rather than ASSERT lets a failed statement still return whatever r holds, with
        // the arguments printed on failure.
        EXPECT_EQ(statement("r = CONTROLCMD(d, " + std::to_string(id) + ", " + arguments + ")"), 0) << arguments;
        return intOf("r");
    }
    // Runs "t = CONTROLCMD(d, id, arguments)" and gives t.
    std::string textCommand(int id, const std::string& arguments) {
        // Same as intCommand but for a string result, so textOf reads t after the call.
        EXPECT_EQ(statement("t = CONTROLCMD(d, " + std::to_string(id) + ", " + arguments + ")"), 0) << arguments;
        return textOf("t");
    }
    void command(int id, const std::string& arguments) {
        // The statement form, used by sub-commands whose result is ignored or that give none.
        EXPECT_EQ(statement("CONTROLCMD d, " + std::to_string(id) + ", " + arguments), 0) << arguments;
    }

    // A file in the temporary directory, with forward slashes (the program's literal has no escapes).
    static std::string tempFile(const char* name) {
        // GetTempPathA returns the directory with a trailing backslash, so the name is appended
        // directly. The loop then turns every backslash into a forward slash.
        char directory[MAX_PATH] = {};
        ::GetTempPathA(sizeof directory, directory);
        std::string path = std::string(directory) + name;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        return path;
    }
    static std::string fileBytes(const std::string& path) {
        std::string bytes;
        // Binary mode keeps "\r\n" pairs exactly as written. A file that cannot be opened gives an
        // empty string.
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            char chunk[4096];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
            std::fclose(file);
        }
        return bytes;
    }
};

// ---- Edit boxes -----------------------------------------------------------------------------------

const char kThreeLines[] = "one\r\ntwo words\r\n\r\nend";  // lines: "one", "two words", "", "end"

// One expected line: its index and its text without the line end.
struct LineCase {
    int line;
    const char* text;
};

TEST_F(TextControls, EditLinesAndCharactersAtStartMiddleAndEnd) {
    ::SetWindowTextA(edit(), kThreeLines);
    // In kThreeLines the third line is empty, so four lines are expected.
    EXPECT_EQ(intCommand(1, "9"), 4) << "line count";
    const LineCase lines[] = {{0, "one"}, {1, "two words"}, {2, ""}, {3, "end"}, {7, ""}};
    for (const LineCase& c : lines) EXPECT_EQ(textCommand(1, "8, " + std::to_string(c.line)), c.text) << c.line;

    // Character index -> line and that line's length: first character, inside the second line,
    // the empty line, the last character.
    const struct {
        int character, line, length;
    } characters[] = {{0, 0, 3}, {9, 1, 9}, {16, 2, 0}, {20, 3, 3}};
    for (const auto& c : characters) {
        EXPECT_EQ(intCommand(1, "14, " + std::to_string(c.character)), c.line) << c.character;
        EXPECT_EQ(intCommand(1, "15, " + std::to_string(c.character)), c.length) << c.character;
    }
    // The whole text fits in the box, so no scrolling has happened and the first visible line is
    // 0.
    EXPECT_EQ(intCommand(1, "5"), 0) << "first visible line";
}

TEST_F(TextControls, EditSelectionSetAndReadBack) {
    ::SetWindowTextA(edit(), kThreeLines);
    const struct {
        int start, end;
    } ranges[] = {{0, 0}, {0, 3}, {5, 14}, {18, 21}, {21, 21}};
    for (const auto& c : ranges) {
        command(1, "12, " + std::to_string(c.start) + ", " + std::to_string(c.end));
        setInt("a", -1);
        setInt("b", -1);
        command(1, "13, a, b");
        EXPECT_EQ(intOf("a"), c.start);
        EXPECT_EQ(intOf("b"), c.end);
    }
    // Without two variables nothing is stored, and that is no error.
    setInt("a", -1);
    // Only one of the two arguments is a variable in each call, so a must keep its -1.
    command(1, "13, a, 5");
    command(1, "13, 5, a");
    EXPECT_EQ(intOf("a"), -1);
}

TEST_F(TextControls, EditReplaceUndoModifyAndLimit) {
    ::SetWindowTextA(edit(), kThreeLines);
    // Sub-command 11 with 0 clears the modified flag first, so the later nonzero read from 10 can
    // only come from the replacement.
    command(1, "11, 0");
    EXPECT_EQ(intCommand(1, "10"), 0);
    // Characters 5-7 are "two", which the replacement turns into "2".
    command(1, "12, 5, 8");
    command(1, "17, \"2\"");
    EXPECT_EQ(windowText(edit()), "one\r\n2 words\r\n\r\nend");
    EXPECT_NE(intCommand(1, "10"), 0) << "modified";
    EXPECT_NE(intCommand(1, "0"), 0) << "can undo";
    // Sub-command 19 undoes the replacement, and the exact original text comes back.
    command(1, "19");
    EXPECT_EQ(windowText(edit()), kThreeLines);
    // After 4 the undo buffer is empty, so the "can undo" query now gives 0.
    command(1, "4");
    EXPECT_EQ(intCommand(1, "0"), 0) << "undo forgotten";

    command(1, "6, 40");
    EXPECT_EQ(intCommand(1, "7"), 40);
    // Left margin 7 and right margin 9 are read straight from the control: EM_GETMARGINS packs
    // left in the low word and right in the high word.
    command(1, "18, 7, 9");
    const LRESULT margins = ::SendMessageA(edit(), EM_GETMARGINS, 0, 0);
    EXPECT_EQ(LOWORD(margins), 7);
    EXPECT_EQ(HIWORD(margins), 9);
}

TEST_F(TextControls, EditClipboardCopyCutPasteAndClear) {
    ::SetWindowTextA(edit(), "abc def");
    command(1, "12, 0, 3");
    command(1, "2");  // copy "abc"
    // A caret at 7 is the end of "abc def", so the paste appends the copied "abc".
    command(1, "12, 7, 7");
    command(1, "16");
    EXPECT_EQ(windowText(edit()), "abc defabc");
    command(1, "12, 3, 7");
    command(1, "3");  // cut " def"
    EXPECT_EQ(windowText(edit()), "abcabc");
    // The cut replaced the clipboard contents, so this paste inserts " def" at the start.
    command(1, "12, 0, 0");
    command(1, "16");
    EXPECT_EQ(windowText(edit()), " defabcabc");
    command(1, "12, 0, 4");
    // Sub-command 1 removes the selected " def" without touching the clipboard result already
    // checked.
    command(1, "1");
    EXPECT_EQ(windowText(edit()), "abcabc");
}

// ---- Rich-edit boxes: text and selection -------------------------------------------------------------

TEST_F(TextControls, RichEditLinesSelectionAndLength) {
    ::SetWindowTextA(rich(), kThreeLines);
    // Rich-edit boxes use other sub-command numbers than edit boxes for the same queries: 12 here
    // counts the lines.
    EXPECT_EQ(intCommand(2, "12"), 4);
    // The expected length is 21, the byte count of kThreeLines.
    EXPECT_EQ(intCommand(2, "18"), static_cast<int>(std::strlen(kThreeLines)));
    // A rich-edit box copies a line with its line end.
    const LineCase lines[] = {{0, "one"}, {1, "two words"}, {2, ""}, {3, "end"}, {9, ""}};
    for (const LineCase& c : lines) {
        std::string line = textCommand(2, "11, " + std::to_string(c.line));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        EXPECT_EQ(line, c.text) << c.line;
    }
    const struct {
        int character, line, length;
    } characters[] = {{0, 0, 3}, {9, 1, 9}, {16, 2, 0}, {20, 3, 3}};
    for (const auto& c : characters) {
        EXPECT_EQ(intCommand(2, "20, " + std::to_string(c.character)), c.line) << c.character;
        EXPECT_EQ(intCommand(2, "21, " + std::to_string(c.character)), c.length) << c.character;
    }

    const struct {
        int start, end;
        const char* selected;
    } ranges[] = {{0, 0, ""}, {0, 3, "one"}, {5, 14, "two words"}, {18, 21, "end"}, {21, 21, ""}};
    for (const auto& c : ranges) {
        command(2, "15, " + std::to_string(c.start) + ", " + std::to_string(c.end));
        setInt("a", -1);
        setInt("b", -1);
        command(2, "16, a, b");
        EXPECT_EQ(intOf("a"), c.start);
        EXPECT_EQ(intOf("b"), c.end);
        EXPECT_EQ(textCommand(2, "17"), c.selected);
    }
    setInt("a", -1);
    // The first argument is the literal 1, not a variable, so nothing is stored.
    command(2, "16, 1, a");
    EXPECT_EQ(intOf("a"), -1) << "nothing without two variables";
}

TEST_F(TextControls, RichEditSelectedTextLongerThanTheResultIsCut) {
    std::string longText;
    // 7000 ten-character lines make 70000 characters, more than the 65535 the result may hold.
    for (int i = 0; i < 7000; ++i) longText += "xxxxxxxx\r\n";
    command(2, "9, 100000");
    ::SetWindowTextA(rich(), longText.c_str());
    ASSERT_GT(intCommand(2, "18"), 65535);
    // The range 0 to -1 selects all the text.
    command(2, "15, 0, -1");
    // Run as a statement so the interpreter's own result string can be checked, together with its
    // type, without storing into t.
    ASSERT_EQ(statement("CONTROLCMD d, 2, 17"), 0);
    EXPECT_EQ(k.mainStatement->resultType, TypeString);
    const char* result = reinterpret_cast<const char*>(k.resultString->base);
    // The selected text is cut to exactly 65535 characters, and it starts at the start of the
    // selection.
    EXPECT_EQ(std::strlen(result), 65535u);
    EXPECT_EQ(std::string(result, 10), "xxxxxxxx\r\n");
}

TEST_F(TextControls, RichEditReplaceUndoModifyLimitAndEventMask) {
    ::SetWindowTextA(rich(), kThreeLines);
    // Clears the modified flag, as 11 did for the edit box; 13 reads it here.
    command(2, "14, 0");
    EXPECT_EQ(intCommand(2, "13"), 0);
    // Characters 18-20 are "end", which 24 replaces with "END!".
    command(2, "15, 18, 21");
    command(2, "24, \"END!\"");
    EXPECT_EQ(windowText(rich()), "one\r\ntwo words\r\n\r\nEND!");
    EXPECT_NE(intCommand(2, "13"), 0);
    EXPECT_NE(intCommand(2, "0"), 0);
    // Sub-command 32 undoes the replacement for the rich-edit box.
    command(2, "32");
    EXPECT_EQ(windowText(rich()), kThreeLines);

    // Sub-command 9 sets the text limit and 10 reads it back.
    command(2, "9, 77");
    EXPECT_EQ(intCommand(2, "10"), 77);
    command(2, "7, 0x10001");
    EXPECT_EQ(intCommand(2, "6"), 0x10001);
    // The mask is also read with EM_GETEVENTMASK, so 7 is shown to reach the control itself and
    // not just a stored copy.
    EXPECT_EQ(::SendMessageA(rich(), EM_GETEVENTMASK, 0, 0), 0x10001);
}

TEST_F(TextControls, RichEditSearch) {
    ::SetWindowTextA(rich(), "Alpha beta gamma beta");
    const struct {
        const char* what;
        int start, ignoreCase, found;
    } cases[] = {
        {"beta", 0, 0, 6},   {"beta", 7, 0, 17}, {"beta", 18, 0, -1}, {"BETA", 0, 0, -1},
        {"BETA", 0, 1, 6},   {"alpha", 0, 0, -1}, {"alpha", 0, 1, 0},  {"delta", 0, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intCommand(2, std::string("5, \"") + c.what + "\", " + std::to_string(c.start) + ", " +
                                    std::to_string(c.ignoreCase)),
                  c.found)
            << c.what << " from " << c.start;
}

// ---- Rich-edit boxes: streaming ---------------------------------------------------------------------

std::string manyLines() {
    // Builds 200 lines, each ended by "\r\n", then "last" with no line end, so a round trip must
    // keep an unterminated final line.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the many\r\n";
    return text + "last";
}

struct StreamCase {
    const char* name;
    std::string text;
};

TEST_F(TextControls, PlainAndRichTextRoundTripThroughAString) {
    // The cases are empty text, a single line, and many lines.
    const StreamCase cases[] = {
        {"empty", ""}, {"one line", "just one line"}, {"many lines", manyLines()}};
    // Format "0" saves and loads plain text and "1" rich text. Every case runs in both.
    for (const char* format : {"0", "1"}) {
        for (const StreamCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format[0] == '0' ? " as text" : " as rich text"));
            ::SetWindowTextA(rich(), c.text.c_str());
            // Sub-command 33 saves into big$ and gives 0 when all of the text fitted.
            EXPECT_EQ(intCommand(2, std::string("33, big$, ") + format), 0);
            if (format[0] == '0') EXPECT_EQ(textOf("big$"), c.text);
            else EXPECT_EQ(textOf("big$").rfind("{\\rtf", 0), 0u) << textOf("big$").substr(0, 40);
            ::SetWindowTextA(rich(), "something else");
            EXPECT_EQ(intCommand(2, std::string("34, big$, ") + format), 0);
            EXPECT_EQ(windowText(rich()), c.text);
            // The read position starts again at every load.
            ::SetWindowTextA(rich(), "");
            // Loading the same big$ a second time must give the whole text again, not nothing.
            EXPECT_EQ(intCommand(2, std::string("34, big$, ") + format), 0);
            EXPECT_EQ(windowText(rich()), c.text);
        }
    }
}

TEST_F(TextControls, RichTextKeepsItsFormatThroughAString) {
    ::SetWindowTextA(rich(), "bold and plain");
    command(2, "15, 0, 4");
    // Sub-command 27 sets the character format of the selection "bold": Arial, 14 points, bold.
    command(2, "27, \"Arial\", 14, 1, 0");
    EXPECT_EQ(intCommand(2, "33, big$, 1"), 0);
    ::SetWindowTextA(rich(), "");
    EXPECT_EQ(intCommand(2, "34, big$, 1"), 0);
    EXPECT_EQ(windowText(rich()), "bold and plain");
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    CHARRANGE first{0, 4};
    ::SendMessageA(rich(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&first));
    ::SendMessageA(rich(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    // Heights are in twips, 20 to a point, so 14 points read back as 280.
    EXPECT_EQ(format.yHeight, 14 * 20);
}

TEST_F(TextControls, SavingMoreThanAStringHoldsKeepsTheLeadingPartAndReportsIt) {
    ::SetWindowTextA(rich(), "0123456789abcdef");
    setText("small$", "old");
    // "0123456789abcdef" is 16 characters and small$ holds 10, so the save reports a nonzero
    // result.
    EXPECT_NE(intCommand(2, "33, small$, 0"), 0) << "the text did not fit";
    // Only the leading ten characters are kept; the old "old" is gone.
    EXPECT_EQ(textOf("small$"), "0123456789");
    Variable* v = variable("small$");
    // The terminator sits at index 10, right after the ten kept characters.
    EXPECT_EQ(v->data[10], 0) << "terminated inside its storage";
    // Exactly as long as the string holds: all of it, reported as done.
    ::SetWindowTextA(rich(), "0123456789");
    // Text exactly ten long fills small$ and counts as a complete save, giving 0.
    EXPECT_EQ(intCommand(2, "33, small$, 0"), 0);
    EXPECT_EQ(textOf("small$"), "0123456789");
    // One character of a string holds nothing but its own place.
    setText("s", "keep");
    ::SetWindowTextA(rich(), "x");
    // Saving into the single element s[1] must leave s's first character 'k' in place; the result
    // is not checked.
    intCommand(2, "33, s[1], 0");
    EXPECT_EQ(textOf("s").substr(0, 1), "k");
}

TEST_F(TextControls, TextRoundTripsThroughAFileAndLeavesItsPositionAtTheEnd) {
    const std::string path = tempFile("kestrun_rich_stream.txt");
    setText("path", path);
    const StreamCase cases[] = {
        {"empty", ""}, {"one line", "just one line"}, {"many lines", manyLines()}};
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowTextA(rich(), c.text.c_str());
        // Each case writes the file anew, saves, closes, and compares the raw bytes before loading
        // them back.
        ASSERT_EQ(statement("FILEOPEN f, path, \"W\""), 0);
        EXPECT_EQ(intCommand(2, "33, f, 0"), 0);
        ASSERT_EQ(statement("FILECLOSE f"), 0);
        // No line-end conversion happens on the way to the file.
        EXPECT_EQ(fileBytes(path), c.text) << "line ends as the control gives them";

        ::SetWindowTextA(rich(), "something else");
        ASSERT_EQ(statement("FILEOPEN f, path, \"R\""), 0);
        EXPECT_EQ(intCommand(2, "34, f, 0"), 0);
        EXPECT_EQ(windowText(rich()), c.text);
        // EOF is queried after the load to show the load left the file's position at the end.
        ASSERT_EQ(statement("r = EOF(f)"), 0);
        EXPECT_EQ(intOf("r"), 16) << "the whole file was read";
        ASSERT_EQ(statement("FILECLOSE f"), 0);
    }
}

TEST_F(TextControls, FileStreamsStartAndEndAtTheFilesPosition) {
    const std::string path = tempFile("kestrun_rich_position.txt");
    setText("path", path);
    // A line written before the text, another after it.
    ::SetWindowTextA(rich(), "body one\r\nbody two");
    ASSERT_EQ(statement("FILEOPEN f, path, \"W\""), 0);
    // FILEWRITE ends each line with "\r\n", as the expected bytes show. The saved body has no line
    // end of its own, so the empty FILEWRITE closes its last line before "trailer".
    ASSERT_EQ(statement("FILEWRITE f, \"header\""), 0);
    EXPECT_EQ(intCommand(2, "33, f, 0"), 0);
    ASSERT_EQ(statement("FILEWRITE f, \"\""), 0);
    ASSERT_EQ(statement("FILEWRITE f, \"trailer\""), 0);
    ASSERT_EQ(statement("FILECLOSE f"), 0);
    EXPECT_EQ(fileBytes(path), "header\r\nbody one\r\nbody two\r\ntrailer\r\n");

    // Reading the header first: the load takes the rest of the file.
    ASSERT_EQ(statement("FILEOPEN f, path, \"R\""), 0);
    // FILEREAD takes only the header line, so the load that follows starts at the file's current
    // position.
    ASSERT_EQ(statement("FILEREAD f, head"), 0);
    EXPECT_EQ(textOf("head"), "header");
    // The load takes everything after the header, trailer included.
    EXPECT_EQ(intCommand(2, "34, f, 0"), 0);
    EXPECT_EQ(windowText(rich()), "body one\r\nbody two\r\ntrailer\r\n");
    ASSERT_EQ(statement("r = FILEREAD(f, head)"), 0);
    EXPECT_EQ(intOf("r"), 999) << "nothing left to read";
    ASSERT_EQ(statement("FILECLOSE f"), 0);

    // Rich text into a file and back.
    ::SetWindowTextA(rich(), "rich body");
    ASSERT_EQ(statement("FILEOPEN f, path, \"W\""), 0);
    // Rich text goes through the same file path. Its bytes start with the rtf header, and loading
    // them back gives the plain words.
    EXPECT_EQ(intCommand(2, "33, f, 1"), 0);
    ASSERT_EQ(statement("FILECLOSE f"), 0);
    EXPECT_EQ(fileBytes(path).rfind("{\\rtf", 0), 0u);
    ::SetWindowTextA(rich(), "");
    ASSERT_EQ(statement("FILEOPEN f, path, \"R\""), 0);
    EXPECT_EQ(intCommand(2, "34, f, 1"), 0);
    ASSERT_EQ(statement("FILECLOSE f"), 0);
    EXPECT_EQ(windowText(rich()), "rich body");
}

TEST_F(TextControls, AFileVariableWithoutAnOpenFileEndsTheTransferWithItsCode) {
    ::SetWindowTextA(rich(), "text to save");
    // f was never opened in this test, so both transfers return 1 instead of failing the
    // statement.
    EXPECT_EQ(intCommand(2, "33, f, 0"), 1);
    EXPECT_EQ(intCommand(2, "34, f, 0"), 1);
}

// ---- Rich-edit boxes: formats ------------------------------------------------------------------------

TEST_F(TextControls, CharacterFormatsReadBackFromTheControl) {
    ::SetWindowTextA(rich(), "format me please");
    const struct {
        const char* arguments;
        DWORD scope;
        const char* face;
        LONG height;
        DWORD effects;
        BYTE charset;
    } cases[] = {
        {"25, \"Courier New\", 12, 0, 0", SCF_DEFAULT, "Courier New", 240, 0, 0},
        {"25, \"Arial\", 10, 1, 0x11", SCF_DEFAULT, "Arial", 200, CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE, 0},
        {"27, \"Arial\", 20, 0, 0x20", SCF_SELECTION, "Arial", 400, CFE_STRIKEOUT, 0},
        {"27, \"Tahoma\", 9, 1, 0xCC0001", SCF_SELECTION, "Tahoma", 180, CFE_BOLD | CFE_ITALIC, 0xCC},
        {"27, \"A face name far longer than thirty-one characters\", 9, 0, 0", SCF_SELECTION,
         "A face name far longer than thi", 180, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        command(2, "15, 0, 6");
        command(2, c.arguments);
        CHARFORMATA format{};
        format.cbSize = sizeof format;
        ::SendMessageA(rich(), EM_GETCHARFORMAT, c.scope == SCF_DEFAULT ? 0 : SCF_SELECTION,
                       reinterpret_cast<LPARAM>(&format));
        EXPECT_STREQ(format.szFaceName, c.face);
        EXPECT_EQ(format.yHeight, c.height);
        EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), c.effects);
        EXPECT_EQ(format.bCharSet, c.charset);
    }
}

TEST_F(TextControls, ColourOffsetAndAlignmentReadBackFromTheControl) {
    ::SetWindowTextA(rich(), "first paragraph\r\nsecond");
    // Characters 0-4 lie in "first", inside the first paragraph.
    command(2, "15, 0, 5");
    // A COLORREF keeps red in its low byte, so 0x0000FF is pure red. It must read back with
    // CFE_AUTOCOLOR cleared.
    command(2, "28, 0x0000FF");
    // The offset is read back in yOffset.
    command(2, "37, 60");
    // Sub-command 36 sets the alignment of the paragraphs the selection touches; PFA_CENTER is
    // expected to read back.
    command(2, "36, 3");
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    ::SendMessageA(rich(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, 0x0000FFu);
    EXPECT_FALSE(format.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(format.yOffset, 60);
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    ::SendMessageA(rich(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
    // The second paragraph was not selected.
    command(2, "15, 20, 20");
    ::SendMessageA(rich(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    EXPECT_EQ(paragraph.wAlignment, PFA_LEFT);

    // Sub-command 26 sets the colour of the default format, read back with wParam 0.
    command(2, "26, 0x00FF00");
    format = CHARFORMATA{};
    format.cbSize = sizeof format;
    ::SendMessageA(rich(), EM_GETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, 0x00FF00u);
}

TEST_F(TextControls, RectangleAndLineWrapping) {
    RECT before{};
    ::SendMessageA(rich(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&before));
    // Sub-command 30 gives the formatting rectangle a width of 200 and a height of 80. Its
    // top-left corner must not move.
    command(2, "30, 200, 80");
    RECT after{};
    ::SendMessageA(rich(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.left + 200);
    EXPECT_EQ(after.bottom, before.top + 80);

    // Two 300-character words joined by one space can only wrap at that space.
    const std::string longLine(300, 'w');
    ::SetWindowTextA(rich(), (longLine + " " + longLine).c_str());
    // With 31 given 1 the text stays on one line. With 0 it wraps at the box edge, and setting 1
    // again undoes the wrap.
    command(2, "31, 1");
    EXPECT_EQ(intCommand(2, "12"), 1) << "no wrapping";
    command(2, "31, 0");
    EXPECT_GT(intCommand(2, "12"), 1) << "wrapped at the edge";
    command(2, "31, 1");
    EXPECT_EQ(intCommand(2, "12"), 1);
    // Margin sub-command 29 is only checked for giving no error.
    command(2, "29, 5, 6");  // margins: sent without complaint
}

// ---- Printing ----------------------------------------------------------------------------------------

TEST(RichEditPages, PageSizeIsInWholeInches) {
    // 4960 pixels at 600 per inch is 8.27 inches, which becomes 8 whole inches, or 8 × 1440 =
    // 11520 twips. 7016 is 11.69 inches, which becomes 11. A resolution of 0 gives 0.
    EXPECT_EQ(pageTwips(4960, 600), 8 * 1440);
    EXPECT_EQ(pageTwips(7016, 600), 11 * 1440);
    EXPECT_EQ(pageTwips(100, 0), 0);
}

// Counts page starts and ends. Each call returns true, so rendering is never stopped by the sink.
class CountedPages : public PageSink {
public:
    bool startPage() override { return ++started > 0; }
    bool endPage() override { return ++ended > 0; }
    int started = 0, ended = 0;
};

// A stand-in for a rich-edit box that lays out `perPage` characters a page (none when 0) and
// records the ranges it was asked to render and the release of its cached layout.
struct PagedText {
    LONG length = 0;
    // Characters placed on each page; 0 places none.
    LONG perPage = 0;
    std::vector<LONG> starts;
    // Counts EM_FORMATRANGE calls with a null range.
    int releases = 0;
    // The area given with the last rendered range.
    RECT area{};
};
// A window procedure has no other way to reach the current case, so the test points this global at
// it for each case.
PagedText* pagedText = nullptr;

LRESULT CALLBACK pagedTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETTEXTLENGTH) return pagedText->length;
    if (message == EM_FORMATRANGE) {
        auto* range = reinterpret_cast<FORMATRANGE*>(lParam);
        // A null FORMATRANGE asks the control to drop its cached layout, and only the releases are
        // counted.
        if (!range) {
            ++pagedText->releases;
            return 0;
        }
        pagedText->starts.push_back(range->chrg.cpMin);
        pagedText->area = range->rc;
        range->rc.bottom = range->rc.top;  // a control writes back the area it used
        // Returns the offset of the first unplaced character. With 250 characters and 100 per
        // page, the calls starting at 0, 100 and 200 return 100, 200 and 250, and 250 ends the
        // loop.
        return std::min(pagedText->length, range->chrg.cpMin + pagedText->perPage);
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST(RichEditPages, RenderingContinuesUntilEveryCharacterIsPlaced) {
    WNDCLASSA type{};
    type.lpfnWndProc = pagedTextProc;
    type.hInstance = ::GetModuleHandleA(nullptr);
    type.lpszClassName = "KestrunPagedText";
    ::RegisterClassA(&type);
    HWND control = ::CreateWindowExA(0, "KestrunPagedText", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     type.hInstance, nullptr);
    ASSERT_NE(control, nullptr);
    HDC screen = ::GetDC(nullptr);
    // A memory DC compatible with the screen stands in for a printer, and its width in twips
    // bounds the printing area.
    HDC device = ::CreateCompatibleDC(screen);
    const int width = pageTwips(::GetDeviceCaps(device, HORZRES), ::GetDeviceCaps(device, LOGPIXELSX));
    const struct {
        const char* name;
        LONG length, perPage;
        std::vector<LONG> starts;
    } cases[] = {
        {"fits on one page", 50, 100, {0}},
        {"exactly one page", 100, 100, {0}},
        {"three pages", 250, 100, {0, 100, 200}},
        {"empty text: one blank page", 0, 100, {0}},
        {"nothing fits: one page, no endless loop", 250, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedText text;
        text.length = c.length;
        text.perPage = c.perPage;
        pagedText = &text;
        CountedPages pages;
        // 770 is the margin, so the area expected at every page is 770 from the left and width −
        // 770 on the right.
        EXPECT_EQ(renderAllPages(control, device, 770, pages), static_cast<int>(c.starts.size()));
        EXPECT_EQ(text.starts, c.starts);
        EXPECT_EQ(pages.started, static_cast<int>(c.starts.size()));
        EXPECT_EQ(pages.ended, pages.started);
        EXPECT_EQ(text.releases, 1) << "the cached layout is freed";
        EXPECT_EQ(text.area.left, 770);
        EXPECT_EQ(text.area.right, width - 770);
        EXPECT_GT(text.area.bottom, text.area.top) << "every page gets the whole printing area";
    }
    // The global is cleared before the stack object it pointed at goes away.
    pagedText = nullptr;
    ::DeleteDC(device);
    ::ReleaseDC(nullptr, screen);
    ::DestroyWindow(control);
}

// The print dialog (or the box that says there is no printer), should one come up, is cancelled
// by a timer that keeps looking for it while the statement runs.
void CALLBACK cancelPrintDialog(HWND, UINT, UINT_PTR, DWORD) {
    // "#32770" is the standard dialog window class. The test's own dialog is titled "Text" and is
    // left alone, while any other dialog in front is cancelled.
    HWND box = ::GetForegroundWindow();
    // Sixteen bytes hold "#32770" and "Text" with their terminators. A longer title is cut, and a
    // cut title cannot equal "Text".
    char className[16] = {}, title[16] = {};
    if (!box) return;
    ::GetClassNameA(box, className, sizeof className);
    ::GetWindowTextA(box, title, sizeof title);
    if (std::strcmp(className, "#32770") == 0 && std::strcmp(title, "Text") != 0)
        ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(TextControls, PrintingWithoutAChosenPrinterPrintsNothingAndReportsNothing) {
    ::SetWindowTextA(rich(), "nothing to see");
    // A thread timer with no window fires every 200 ms while the print statements below run.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, cancelPrintDialog);
    EXPECT_EQ(statement("CONTROLCMD d, 2, 38"), 0);
    // An unreadable margin argument is still accepted, and the statement gives no error.
    EXPECT_EQ(statement("CONTROLCMD d, 2, 38, \"not a margin\""), 0) << "a margin that cannot be read is 770";
    ::KillTimer(nullptr, timer);
    // Printing must leave the control's text untouched.
    EXPECT_EQ(windowText(rich()), "nothing to see");
}

// ---- Errors ------------------------------------------------------------------------------------------

struct ErrorCase {
    // A statement line and the error number it must return.
    const char* line;
    int error;
};

TEST_F(TextControls, SubCommandErrors) {
    // Each line must return its listed error. Lines missing required arguments are expected to
    // give 56, a non-integer where a character index is required 20, a wrong-kind argument 14 or
    // 19, an unknown control 30, and the push button 31.
    const ErrorCase cases[] = {
        // Missing arguments.
        {"CONTROLCMD d, 1, 6", 56},       {"CONTROLCMD d, 1, 8", 56},
        {"CONTROLCMD d, 1, 12, 1", 56},   {"CONTROLCMD d, 1, 13, a", 56},
        {"CONTROLCMD d, 1, 14", 56},      {"CONTROLCMD d, 1, 17", 56},
        {"CONTROLCMD d, 1, 18, 1", 56},   {"CONTROLCMD d, 2, 5, \"x\", 0", 56},
        {"CONTROLCMD d, 2, 7", 56},       {"CONTROLCMD d, 2, 22, 1", 56},
        {"CONTROLCMD d, 2, 25, \"Arial\", 10, 0", 56},
        {"CONTROLCMD d, 2, 26", 56},      {"CONTROLCMD d, 2, 30, 10", 56},
        {"CONTROLCMD d, 2, 31", 56},      {"CONTROLCMD d, 2, 33, s", 56},
        {"CONTROLCMD d, 2, 34", 56},      {"CONTROLCMD d, 2, 36", 56},
        {"CONTROLCMD d, 2, 37", 56},
        // Character indexes must be integers; numbers must be numbers.
        {"r = CONTROLCMD(d, 1, 14, 1.5)", 20}, {"r = CONTROLCMD(d, 1, 15, 2.5)", 20},
        {"r = CONTROLCMD(d, 2, 20, 1.5)", 20}, {"r = CONTROLCMD(d, 2, 21, 1.5)", 20},
        {"CONTROLCMD d, 2, 19, 1.5", 20},      {"CONTROLCMD d, 1, 6, \"many\"", 19},
        {"CONTROLCMD d, 2, 26, \"red\"", 19},  {"CONTROLCMD d, 2, 25, 5, 10, 0, 0", 14},
        // Streams go through STRING and FILE variables only.
        {"r = CONTROLCMD(d, 2, 33, \"literal\", 0)", 14}, {"r = CONTROLCMD(d, 2, 34, a, 0)", 14},
        {"r = CONTROLCMD(d, 2, 33, bf, 0)", 14},          {"r = CONTROLCMD(d, 2, 34, 5, 0)", 14},
        {"r = CONTROLCMD(d, 2, 34, s, \"rtf\")", 19},
        // Selections go into INT variables only.
        {"CONTROLCMD d, 1, 13, s, b", 14}, {"CONTROLCMD d, 2, 16, a, c", 14},
        // The statement's own errors.
        {"CONTROLCMD d, 9, 1", 30}, {"CONTROLCMD d, 3, 1", 31}, {"CONTROLCMD d, 1", 56},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;

    // Numbers outside the tables do nothing.
    ::SetWindowTextA(rich(), "still here");
    setInt("r", 12345);
    // Sub-command numbers outside the tables return 0 and must leave the rich-edit text unchanged.
    for (const char* line : {"CONTROLCMD d, 1, 20", "CONTROLCMD d, 1, -1", "CONTROLCMD d, 2, 39", "r = CONTROLCMD(d, 2, 100)"})
        EXPECT_EQ(statement(line), 0) << line;
    EXPECT_EQ(windowText(rich()), "still here");
    // A UINT variable takes a selection end as an INT does.
    command(2, "15, 2, 4");
    // The end goes into UINT u and reads back as 4, the same as an INT would.
    command(2, "16, a, u");
    EXPECT_EQ(intOf("u"), 4);
}

TEST_F(TextControls, AControlClosedWhileItsArgumentsAreFetchedIsNoLongerThere) {
    // Each line calls closer() while its arguments are being fetched, so the dialog is gone before
    // the sub-command can run.
    const char* lines[] = {
        "CONTROLCMD d, 2, 15, closer(), 3",
        "CONTROLCMD d, 2, 33, s, closer()",
        "CONTROLCMD d, 1, 17, STR(closer())",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // The previous line closed the dialog, so it is shown again before each case.
        ASSERT_EQ(statement("DIALOGSHOWMODELESS d"), 0);
        ASSERT_NE(rich(), nullptr);
        // The statement must report 30 rather than use the destroyed control, and afterwards no
        // rich-edit window can be found.
        EXPECT_EQ(statement(line), 30);
        EXPECT_EQ(rich(), nullptr);
    }
}

}  // namespace
}  // namespace kestrun::test
