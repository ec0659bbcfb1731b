// The printer statements in-process, on the machine's default printer (the PDF queue the test
// command sets up): their argument errors; raw jobs opened, written and closed only through the
// numbers the program holds, and finished at the end of the run; the print dialog answered by a
// thread that plays the user; a window printed with its handler called once to draw on the page;
// and the printer's context released. What lands on paper is read back by tests/printing.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "bitmap_printer.h"
#include "printer_jobs.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM w : WINDOW
DIM bare : WINDOW
DIM empty : WINDOW
DIM h : INT
DIM h2 : INT
DIM f : FLOAT
DIM first : INT
DIM last : INT
DIM copies : INT
DIM collate : INT
DIM paints : INT
DIM pagedc : INT
DIM name : STRING
OPENWINDOW w, 0, 0, 300, 200, 0, 0, "window_tests print", onEvent
OPENWINDOW bare, 320, 0, 300, 200, 0x10, 0, "window_tests print bare", onEvent
END
SUB onEvent
  IF @EVT_CODE = @MSG_PAINT
    IF @EVT_WINDOW = bare
      paints = paints + 1
      RECTANGLE bare, 10, 10, 50, 50, RGB(255, 0, 0), RGB(255, 0, 0)
      pagedc = GETDRAWCONTEXT(bare)
      RELEASEDRAWCONTEXT bare, pagedc
    ENDIF
  ENDIF
  RETURN
)";

// The machine's default printer as the platform names it; empty when there is none.
std::string platformDefaultPrinter() {
    char name[512];
    DWORD size = sizeof name;
    return ::GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

// Plays the user of the print dialog: waits for a dialog titled "Print" of this process and
// presses the button with id (IDOK or IDCANCEL) in it. Counts the dialogs it answered.
class DialogAnswer {
public:
    explicit DialogAnswer(int button) : button_(button), thread_([this] { answer(); }) {}
    ~DialogAnswer() {
        stop_ = true;
        thread_.join();
    }
    int answered() const { return answered_; }

private:
    void answer() {
        while (!stop_) {
            HWND dialog = ::FindWindowA("#32770", "Print");
            DWORD process = 0;
            if (dialog) ::GetWindowThreadProcessId(dialog, &process);
            if (dialog && process == ::GetCurrentProcessId() && ::IsWindowVisible(dialog)) {
                ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
                ++answered_;
                while (!stop_ && ::IsWindow(dialog)) ::Sleep(20);
            }
            ::Sleep(50);
        }
    }
    int button_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

class Printing : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
        printer = platformDefaultPrinter();
        ASSERT_FALSE(printer.empty()) << "no default printer: run platform/printer_queue ensure";
    }
    std::size_t openJobs() { return k.printers ? printerJobsOf(k)->count() : 0; }
    std::string printer;
};

TEST_F(Printing, StatementErrors) {
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"name = DEFAULTPRINTER(1)", 56},
        {"h = OPENPRINTER(\"a\", \"b\")", 56},
        {"h = OPENPRINTER(\"a\", \"b\", \"RAW\", 1)", 56},
        {"CLOSEPRINTER", 56},
        {"CLOSEPRINTER h, 1", 56},
        {"NEWPRINTERPAGE", 56},
        {"PRINTLINE", 56},
        {"CLOSEPRINTER f", 20},  // a printer handle is an INT
        {"PRINTLINE f, \"x\"", 20},
        {"PRINTWINDOW", 56},
        {"PRINTWINDOW w, 1", 56},
        {"PRINTWINDOW empty", 25},
        {"name = PRINTDIALOG(w, first, last, copies, 5)", 14},  // collate is no variable
        {"name = PRINTDIALOG(w, f, last, copies, collate)", 20},
        {"PRINTLINE 0, \"x\", nosuchname", 10},  // a value that does not fetch stops the line
    };
    for (const auto& c : cases) EXPECT_EQ(statement(c.line), c.code) << c.line;
    // Any other count of the dialog's arguments does nothing, no dialog and no error.
    DialogAnswer cancel(IDCANCEL);
    EXPECT_EQ(statement("PRINTDIALOG w, first, last, copies"), 0);
    EXPECT_EQ(cancel.answered(), 0);
}

TEST_F(Printing, DefaultPrinterIsThePlatformsDefault) {
    ASSERT_EQ(statement("name = DEFAULTPRINTER()"), 0);
    EXPECT_EQ(textOf("name"), printer);
}

// Jobs are known by their handle while open; closed, or never opened, a number reaches no
// printer; a printer that does not exist gives 0; what the program leaves open the run's end
// finishes.
TEST_F(Printing, RawJobsOnlyThroughOpenHandles) {
    ASSERT_EQ(statement("h = OPENPRINTER(DEFAULTPRINTER(), \"window_tests job\", \"RAW\")"), 0);
    const std::int32_t handle = intOf("h");
    EXPECT_NE(handle, 0);
    EXPECT_EQ(openJobs(), 1u);
    for (const char* line : {"PRINTLINE h, \"one\", 1, 2.5", "NEWPRINTERPAGE h", "PRINTLINE h", "CLOSEPRINTER h"})
        EXPECT_EQ(statement(line), 0) << line;
    EXPECT_EQ(openJobs(), 0u);
    // The same number again, 0 and a stray number: nothing happens, nothing is reported.
    for (const char* line : {"CLOSEPRINTER h", "NEWPRINTERPAGE h", "PRINTLINE h, \"late\"", "CLOSEPRINTER 0",
                             "NEWPRINTERPAGE 0", "PRINTLINE 0, \"none\"", "CLOSEPRINTER 12345"})
        EXPECT_EQ(statement(line), 0) << line;

    ASSERT_EQ(statement("h2 = OPENPRINTER(\"no such printer here\", \"x\", \"RAW\")"), 0);
    EXPECT_EQ(intOf("h2"), 0);

    ASSERT_EQ(statement("h = OPENPRINTER(DEFAULTPRINTER(), \"window_tests left open\", \"RAW\")"), 0);
    EXPECT_EQ(openJobs(), 1u);
    k.releaseProgram();
    EXPECT_EQ(k.printers, nullptr);
}

TEST_F(Printing, DialogConfirmedAndCancelled) {
    ASSERT_EQ(statement("first = 2"), 0);
    ASSERT_EQ(statement("last = 7"), 0);
    ASSERT_EQ(statement("copies = 3"), 0);
    ASSERT_EQ(statement("collate = 9"), 0);
    {
        DialogAnswer cancel(IDCANCEL);
        ASSERT_EQ(statement("name = PRINTDIALOG(w, first, last, copies, collate)"), 0);
        EXPECT_EQ(cancel.answered(), 1);
    }
    EXPECT_EQ(textOf("name"), "");
    EXPECT_EQ(intOf("first"), 2);
    EXPECT_EQ(intOf("last"), 7);
    EXPECT_EQ(intOf("copies"), 3);
    EXPECT_EQ(intOf("collate"), 9);
    {
        // Not a window for a parent: the dialog shows without one.
        DialogAnswer ok(IDOK);
        ASSERT_EQ(statement("name = PRINTDIALOG(0, first, last, copies, collate)"), 0);
        EXPECT_EQ(ok.answered(), 1);
    }
    EXPECT_EQ(textOf("name"), printer);
    EXPECT_EQ(intOf("first"), -1);  // all pages
    EXPECT_EQ(intOf("last"), -1);
    EXPECT_EQ(intOf("copies"), 3);
    EXPECT_EQ(intOf("collate"), 0);
}

// A window without surface is printed by its handler, called once with the paint event while
// its drawing goes to the page; after the print the window draws on the screen again. A cancelled
// dialog prints nothing and calls nothing. The printer's context goes with the print.
TEST_F(Printing, WindowPrintedByItsHandler) {
    pumpMessages();
    CKestrunWnd* bare = window("bare");
    ASSERT_NE(bare, nullptr);
    // The screen's own paints are served before each print, so that only the print's count.
    pumpMessages();
    setInt("paints", 0);
    {
        DialogAnswer cancel(IDCANCEL);
        ASSERT_EQ(statement("PRINTWINDOW bare"), 0);
        EXPECT_EQ(cancel.answered(), 1);
    }
    EXPECT_EQ(intOf("paints"), 0);
    for (int i = 0; i < 2; ++i) {
        pumpMessages();
        setInt("paints", 0);
        setInt("pagedc", 0);
        DialogAnswer ok(IDOK);
        ASSERT_EQ(statement("PRINTWINDOW bare"), 0);
        EXPECT_EQ(ok.answered(), 1);
        EXPECT_EQ(intOf("paints"), 1);
        EXPECT_EQ(bare->printDC, nullptr);
        // The handler drew on the printer's context, which is gone with the print.
        const HDC page = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(intOf("pagedc")));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(::GetObjectType(page), 0u);
    }
    {
        DialogAnswer ok(IDOK);
        ASSERT_EQ(statement("PRINTWINDOW w"), 0);
    }
    EXPECT_EQ(window("w")->printDC, nullptr);
}

// Strips of a band take the part of the bitmap that maps onto them; strips beside the
// destination take nothing.
TEST(BitmapPrinter, MapsBandStripsOntoTheSource) {
    GBitmapPrinter printer;
    printer.setDestRect(RECT{100, 200, 500, 400});  // a 200 x 100 bitmap at twice its size
    const struct {
        RECT strip;
        bool maps;
        RECT clipped, source;
    } cases[] = {
        {{0, 200, 600, 275}, true, {100, 200, 500, 275}, {0, 0, 200, 38}},
        {{0, 275, 600, 350}, true, {100, 275, 500, 350}, {0, 38, 200, 76}},
        {{0, 350, 600, 425}, true, {100, 350, 500, 400}, {0, 75, 200, 100}},
        {{0, 400, 600, 475}, false, {}, {}},
        {{300, 0, 700, 300}, true, {300, 200, 500, 300}, {100, 0, 200, 50}},
    };
    for (const auto& c : cases) {
        RECT strip = c.strip, source{0, 0, 200, 100};
        ASSERT_EQ(printer.mapBand(strip, source), c.maps) << c.strip.top;
        if (!c.maps) continue;
        EXPECT_TRUE(::EqualRect(&strip, &c.clipped)) << c.strip.top;
        EXPECT_TRUE(::EqualRect(&source, &c.source))
            << c.strip.top << ": " << source.left << "," << source.top << "," << source.right << "," << source.bottom;
    }
    EXPECT_EQ(printer.getFitMode(), GBitmapPrinter::kExplicitDestination);
}

}  // namespace
}  // namespace kestrun::test
