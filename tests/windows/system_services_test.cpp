// System services: resources of the running program, the program directory, key states, the
// shell, sounds on a machine that cannot play them, and the message box and file dialog answered
// by a helper thread as a person would, from the main line and from inside an event handler.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "time_scale.h"
#include "wave_image.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for a top-level window with the caption to show, until stop is set; null when none did.
// There is no deadline: a modal box that shows after one (a file dialog's first start can take
// minutes under a loaded emulation) would wait for an answer forever.
HWND waitForCaption(const char* caption, const std::atomic<bool>& stop) {
    while (!stop) {
        HWND found = ::FindWindowA(nullptr, caption);
        if (found && ::IsWindowVisible(found)) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// A helper thread that waits for a box or dialog with the caption and answers it: the file name
// (when given) goes into its name box, then the button's command. It notes the box's owner and
// the push buttons it had. It waits until the box shows or the test asks what it found (the
// statement has returned, so no box of it is still to come).
class Answerer {
public:
    Answerer(std::string caption, int button, std::string fileName = "")
        : caption_(std::move(caption)), button_(button), fileName_(std::move(fileName)),
          thread_([this] { answer(); }) {}
    ~Answerer() { done(); }
    bool found() { return done(), box_ != nullptr; }
    HWND owner() { return done(), owner_; }
    int buttons() { return done(), buttons_; }

private:
    void done() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void answer() {
        box_ = waitForCaption(caption_.c_str(), stop_);
        if (!box_) return;
        owner_ = ::GetWindow(box_, GW_OWNER);
        ::EnumChildWindows(box_, countButton, reinterpret_cast<LPARAM>(this));
        if (!fileName_.empty()) {
            HWND name = ::GetDlgItem(box_, edt1);
            if (!name) name = ::GetDlgItem(box_, cmb13);
            ::SetWindowTextA(name, fileName_.c_str());
        }
        ::PostMessageA(box_, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
    }
    static BOOL CALLBACK countButton(HWND child, LPARAM self) {
        char name[32] = {};
        ::GetClassNameA(child, name, sizeof name);
        const LONG style = ::GetWindowLongA(child, GWL_STYLE);
        if (_stricmp(name, "Button") == 0 && ::IsWindowVisible(child) && (style & 0x0F) <= BS_DEFPUSHBUTTON)
            ++reinterpret_cast<Answerer*>(self)->buttons_;
        return TRUE;
    }

    std::string caption_;
    int button_;
    std::string fileName_;
    HWND box_ = nullptr;
    HWND owner_ = nullptr;
    int buttons_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A scratch directory of this test run, emptied before each test.
std::string scratchDirectory() {
    char base[MAX_PATH];
    ::GetTempPathA(sizeof base, base);
    std::string dir = std::string(base) + "kestrun_system_services";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool fileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A short, valid wave sound: 8-bit mono silence.
std::string waveSound(std::uint32_t samples = 800) {
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string fmt = "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8);
    std::string data = "data" + u32(samples) + std::string(samples, '\x80');
    if (samples & 1) data += '\0';
    return "RIFF" + u32(static_cast<std::uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

class SystemServices : public WindowProgram {
protected:
    void SetUp() override {
        WindowProgram::SetUp();
        scratch = scratchDirectory();
    }
    std::string scratch;
};

// ---- Resources ----

TEST_F(SystemServices, ResourcesLoadByNameAndNumberIntoEachTargetType) {
    ASSERT_EQ(run(R"(DIM s : STRING
DIM n : STRING
DIM m : MEMORY
DIM p : INT
DIM d : DOUBLE
DIM r1 : INT
DIM r2 : INT
DIM r3 : INT
DIM r4 : INT
DIM r5 : INT
DIM r6 : INT
r1 = LOADRESOURCE("GREETING", "TEXTS", s)
r2 = LOADRESOURCE(101, 10, n)
r3 = LOADRESOURCE("greeting", "texts", m)
r4 = LOADRESOURCE("GREETING", "TEXTS", p)
r5 = LOADRESOURCE("GREETING", "TEXTS", d)
r6 = LOADRESOURCE("MISSING", "TEXTS", s)
)"), 0);
    const std::string greeting = "hello from a named resource";
    EXPECT_EQ(intOf("r1"), 1);
    EXPECT_EQ(textOf("s").substr(0, greeting.size()), greeting);
    EXPECT_EQ(intOf("r2"), 1);
    EXPECT_EQ(textOf("n").substr(0, 17), "numbered resource");
    // A memory block holding the bytes and a zero after them, its size recorded.
    EXPECT_EQ(intOf("r3"), 1);
    Variable* m = variable("m");
    const auto* block = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(intOf("m")));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, greeting.size()), greeting);
    EXPECT_EQ(k.memoryBlockSize(block), static_cast<std::uint32_t>(m->aux) + 1);
    EXPECT_EQ(block[m->aux], '\0');
    // An INT gets the address of the data; a type that takes no resource gets nothing.
    EXPECT_EQ(intOf("r4"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(intOf("p"))), greeting.size()),
              greeting);
    EXPECT_EQ(intOf("r5"), 0);
    EXPECT_EQ(intOf("r6"), 0);
}

TEST_F(SystemServices, ResourceTextStopsTwoBytesShortOfTheString) {
    ASSERT_EQ(run("DIM s : STRING\nDIM r : INT\nr = LOADRESOURCE(\"LONGTEXT\", \"TEXTS\", s)\n"), 0);
    EXPECT_EQ(intOf("r"), 1);
    const Variable* s = variable("s");
    ASSERT_EQ(s->capacity, 255);
    EXPECT_EQ(textOf("s").size(), 253u);
    EXPECT_EQ(textOf("s").substr(0, 3), "abc");
}

TEST_F(SystemServices, ResourceStatementErrors) {
    ASSERT_EQ(run("DIM s : STRING\nDIM c : CHAR\nDIM m : MEMORY\n"), 0);
    struct Case {
        const char* line;
        int code;
    } cases[] = {
        {"r = LOADRESOURCE(\"GREETING\", \"TEXTS\")", 56},
        {"r = LOADRESOURCE(c, \"TEXTS\", s)", 14},
        {"r = LOADRESOURCE(\"GREETING\", m, s)", 14},
        {"r = LOADRESOURCE(\"GREETING\", \"TEXTS\", \"literal\")", 1},
        {"r = LOADRESOURCE(\"GREETING\", \"TEXTS\", 5 + 1)", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(statement(c.line), c.code) << c.line;
}

// ---- Program directory and key states ----

TEST_F(SystemServices, ProgramDirectoryIsCutTo260Characters) {
    ASSERT_EQ(run("DIM d : STRING\n"), 0);
    k.programDirectory.assign("C:\\apps\\tool\\");
    ASSERT_EQ(statement("d = PROGRAMDIR()"), 0);
    EXPECT_EQ(textOf("d"), "C:\\apps\\tool\\");
    const std::string deep = "C:\\" + std::string(300, 'x') + "\\";
    k.programDirectory.assign(deep.c_str());
    ASSERT_EQ(statement("d = PROGRAMDIR()"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.resultString->base)), deep.substr(0, 260));
    EXPECT_EQ(statement("d = PROGRAMDIR(1)"), 56);
}

TEST_F(SystemServices, KeyStateIsNegativeWhileTheKeyIsDown) {
    auto press = [](bool down) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_F9;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        ::SendInput(1, &input, sizeof input);
        pumpMessages();
    };
    // The system may answer from a key state it read a moment before (for up to 50 ms under
    // Wine): the statement is asked again until the answer changes or a second has passed.
    auto keyStateUntil = [this](bool down) {
        const auto until = Clock::now() + std::chrono::seconds(1);
        do {
            EXPECT_EQ(statement("state = KEYSTATE(0x78)"), 0);
            if ((intOf("state") < 0) == down) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < until);
        return intOf("state");
    };
    ASSERT_EQ(run("DIM state : INT\n"), 0);
    press(true);
    // Under Wine the injected key counts only while no X window of the process has had the focus
    // (the X keyboard state replaces it then); where the system itself does not see the key down,
    // there is nothing for the statement to report.
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (::GetAsyncKeyState(VK_F9) >= 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::GetAsyncKeyState(VK_F9) >= 0) {
        press(false);
        GTEST_SKIP() << "the system does not report an injected key as down here";
    }
    const std::int32_t down = keyStateUntil(true);
    press(false);
    const std::int32_t up = keyStateUntil(false);
    EXPECT_LT(down, 0);
    EXPECT_GE(up, 0);
    EXPECT_EQ(statement("state = KEYSTATE()"), 56);
    EXPECT_EQ(statement("state = KEYSTATE(1, 2)"), 56);
}

// ---- Shell ----

TEST_F(SystemServices, ShellRunsACommandAndReportsAFileItCannotOpen) {
    const std::string written = scratch + "\\shell_written.txt";
    ::DeleteFileA(written.c_str());
    const std::string missing = scratch + "\\no such document.txt";
    ASSERT_EQ(run("DIM started : INT\nDIM failed : INT\nDIM target : STRING\nDIM missing : STRING\n"), 0);
    ::lstrcpyA(reinterpret_cast<char*>(variable("target")->data), ("/c echo written>\"" + written + "\"").c_str());
    ::lstrcpyA(reinterpret_cast<char*>(variable("missing")->data), missing.c_str());
    ASSERT_EQ(statement("started = SHELLOPEN(\"cmd.exe\", target)"), 0);
    ASSERT_EQ(statement("failed = SHELLOPEN(missing)"), 0);
    EXPECT_EQ(intOf("started"), 0);
    EXPECT_EQ(intOf("failed"), 1);
    const auto until = Clock::now() + std::chrono::milliseconds(scaled(20000));
    while (!fileExists(written) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fileExists(written));
    EXPECT_EQ(statement("started = SHELLOPEN()"), 56);
    EXPECT_EQ(statement("started = SHELLOPEN(\"a\", \"b\", \"c\")"), 56);
}

// ---- Sound ----

TEST_F(SystemServices, WaveImageLengthAcceptsOnlyWholeSounds) {
    const std::string good = waveSound(801);
    auto length = [](const std::string& bytes) {
        return waveImageLength(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    std::string longRiff = good, longData = good, notWave = good, shortHeader = good.substr(0, 20);
    longRiff[4] = static_cast<char>(longRiff[4] + 2);          // the sound claims more than it has
    longData[40] = static_cast<char>(longData[40] + 4);        // a part reaches past the sound's end
    notWave[8] = 'X';
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t expected;
    } cases[] = {
        {"whole sound", good, good.size()},
        {"whole sound with bytes after it", good + "tail", good.size()},
        {"cut short", good.substr(0, good.size() - 1), 0},
        {"size beyond the bytes", longRiff, 0},
        {"part beyond the sound", longData, 0},
        {"not a wave form", notWave, 0},
        {"header only", shortHeader, 0},
        {"empty", std::string(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(length(c.bytes), c.expected) << c.what;
}

TEST_F(SystemServices, SoundsThatCannotPlayLetTheRunGoOn) {
    const std::string wave = scratch + "\\tone.wav";
    writeFile(wave, waveSound());
    ASSERT_EQ(run("DIM name : STRING\nDIM m : MEMORY\nDIM n : INT\nDIM after : INT\n"), 0);
    ::lstrcpyA(reinterpret_cast<char*>(variable("name")->data), wave.c_str());
    const std::string sound = waveSound();
    ASSERT_EQ(statement("n = MEMALLOC(m, " + std::to_string(sound.size()) + ", 1)"), 0);
    std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(intOf("m"))), sound.data(), sound.size());
    const auto started = Clock::now();
    // From a file and from memory, waiting and not (1), a missing file, a name with the in-memory
    // flag (4; the name is never read as sound bytes), stopping (empty name), and a block freed
    // while its sound may still play.
    for (const char* line : {"PLAYSOUND name, 0", "PLAYSOUND name, 1", "PLAYSOUND \"no such sound.wav\", 0",
                             "PLAYSOUND name, 4",
                             "PLAYSOUND m, 0", "PLAYSOUND m, 1", "MEMFREE m", "PLAYSOUND m, 1",
                             "PLAYSOUND \"\", 0", "after = 1"})
        EXPECT_EQ(statement(line), 0) << line;
    EXPECT_EQ(intOf("after"), 1);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(scaled(20000)));
    struct Case {
        const char* line;
        int code;
    } errors[] = {{"PLAYSOUND name", 56}, {"PLAYSOUND name, 0, 0", 56}, {"PLAYSOUND 5, 0", 14}, {"PLAYSOUND n, 0", 14}};
    for (const Case& c : errors) EXPECT_EQ(statement(c.line), c.code) << c.line;
}

// ---- Message box ----

TEST_F(SystemServices, MessageBoxGivesTheButtonPressed) {
    ASSERT_EQ(run("DIM r : INT\n"), 0);
    struct Case {
        const char* caption;
        const char* line;
        int button;
        int expected;
        int buttons;
    } cases[] = {
        {"Box yes", "r = MESSAGEBOX(0, \"Save?\", \"Box yes\", 3)", IDYES, 6, 3},
        {"Box no", "r = MESSAGEBOX(0, \"Save?\", \"Box no\", 3)", IDNO, 7, 3},
        {"Box cancel", "r = MESSAGEBOX(0, \"Save?\", \"Box cancel\", 3)", IDCANCEL, 2, 3},
        {"Box default", "r = MESSAGEBOX(0, \"Note\", \"Box default\")", IDOK, 1, 1},
    };
    for (const Case& c : cases) {
        Answerer answer(c.caption, c.button);
        EXPECT_EQ(statement(c.line), 0) << c.line;
        EXPECT_TRUE(answer.found()) << c.line;
        EXPECT_EQ(intOf("r"), c.expected) << c.line;
        EXPECT_EQ(answer.buttons(), c.buttons) << c.line;
    }
    EXPECT_EQ(statement("r = MESSAGEBOX(0, \"only two\")"), 56);
    EXPECT_EQ(statement("r = MESSAGEBOX(\"owner\", \"text\", \"caption\")"), 14);
}

// A window whose timer handler opens a message box over it (the box's caption says which) and
// records the answer; `closeOwner` makes a second timer close the window while the box is up.
const char kBoxInHandler[] = R"(DIM w : WINDOW
DIM answer : INT
DIM boxes : INT
DIM running : INT
DIM closeOwner : INT
running = 1
answer = -1
OPENWINDOW w, 40, 40, 200, 120, 0, 0, "Box owner", onEvent
SETTIMER w, 30, 1
WAITFOR running = 0
END
SUB onEvent
  IF @EVT_CODE = @MSG_TIMER
    IF @EVT_WPARAM = 1
      KILLTIMER w, 1
      IF closeOwner THEN SETTIMER w, 300, 2
      boxes = boxes + 1
      answer = MESSAGEBOX(w, "From a handler", "Handler box", 4)
      running = 0
    ENDIF
    IF @EVT_WPARAM = 2
      KILLTIMER w, 2
      CLOSEWINDOW w
    ENDIF
  ENDIF
  RETURN
)";

TEST_F(SystemServices, MessageBoxFromAnEventHandlerIsOwnedByItsWindow) {
    Answerer answer("Handler box", IDNO);
    ASSERT_EQ(run(kBoxInHandler), 0);
    EXPECT_TRUE(answer.found());
    EXPECT_EQ(intOf("boxes"), 1);
    EXPECT_EQ(intOf("answer"), IDNO);
    EXPECT_EQ(answer.owner(), hwnd("w"));
}

TEST_F(SystemServices, OwnerClosedWhileItsBoxIsUpEndsTheBoxSafely) {
    ASSERT_EQ(run("DIM x : INT\n"), 0);
    k.releaseProgram();
    ASSERT_TRUE(k.initialise());
    std::string source = kBoxInHandler;
    source.replace(source.find("running = 1\n"), 12, "running = 1\ncloseOwner = 1\n");
    // Nobody answers: the box goes with its owner.
    ASSERT_EQ(run(source), 0);
    EXPECT_EQ(intOf("boxes"), 1);
    EXPECT_EQ(window("w"), nullptr);
    EXPECT_NE(intOf("answer"), -1);
}

// ---- File dialog ----

TEST_F(SystemServices, FileDialogGivesTheChosenPathOrNothingWhenCancelled) {
    writeFile(scratch + "\\first.txt", "1");
    writeFile(scratch + "\\second.txt", "2");
    ASSERT_EQ(run("DIM f : STRING\nDIM dir : STRING\n"), 0);
    ::lstrcpyA(reinterpret_cast<char*>(variable("dir")->data), scratch.c_str());
    {
        Answerer answer("Pick one", IDOK, "first.txt");
        EXPECT_EQ(statement("f = FILEDIALOG(\"Pick one\", 0, 1, \"Text|*.txt||\", \"txt\", 0, dir)"), 0);
        EXPECT_TRUE(answer.found());
    }
    EXPECT_EQ(textOf("f"), scratch + "\\first.txt");
    EXPECT_EQ(k.constants[kFileStatusConstant], 0u);
    {
        Answerer answer("Pick two", IDOK, "\"first.txt\" \"second.txt\"");
        EXPECT_EQ(statement("f = FILEDIALOG(\"Pick two\", 0, 1, \"Text|*.txt||\", \"\", 0x200, dir)"), 0);
    }
    EXPECT_EQ(textOf("f"), scratch + "\\first.txt|" + scratch + "\\second.txt|");
    {
        // A save dialog adds the default extension to a name typed without one.
        Answerer answer("Save as", IDOK, "fresh");
        EXPECT_EQ(statement("f = FILEDIALOG(\"Save as\", 0, 0, \"\", \"txt\", 0, dir)"), 0);
    }
    EXPECT_EQ(textOf("f"), scratch + "\\fresh.txt");
    // Cancelled; the flags ask for a hook procedure and a template (0x20, 0x40) the statement
    // has none of, and the dialog shows without them.
    {
        Answerer answer("Pick none", IDCANCEL);
        EXPECT_EQ(statement("f = FILEDIALOG(\"Pick none\", 0, 1, \"\", \"\", 0x60)"), 0);
        EXPECT_TRUE(answer.found());
    }
    EXPECT_EQ(textOf("f"), "");
    EXPECT_EQ(k.constants[kFileStatusConstant], 999u);
    EXPECT_EQ(statement("f = FILEDIALOG()"), 1);
}

TEST_F(SystemServices, FileDialogFromAnEventHandlerIsOwnedByItsWindow) {
    std::string source = kBoxInHandler;
    source.replace(source.find("answer = MESSAGEBOX(w, \"From a handler\", \"Handler box\", 4)"),
                   std::strlen("answer = MESSAGEBOX(w, \"From a handler\", \"Handler box\", 4)"),
                   "chosen = FILEDIALOG(\"Handler dialog\", w, 0)");
    source = "DIM chosen : STRING\n" + source;
    Answerer answer("Handler dialog", IDCANCEL);
    ASSERT_EQ(run(source), 0);
    EXPECT_TRUE(answer.found());
    EXPECT_EQ(answer.owner(), hwnd("w"));
    EXPECT_EQ(intOf("boxes"), 1);
    EXPECT_EQ(textOf("chosen"), "");
    EXPECT_EQ(k.constants[kFileStatusConstant], 999u);
}

}  // namespace
}  // namespace kestrun::test
