// uifixture: a small GUI-subsystem program for the UI helper's self-test. Its command line is a
// sequence of actions, done in order:
//   print TEXT         TEXT and a line break to standard output (TEXT as given, no escapes)
//   eprint TEXT        the same to standard error
//   echo-stdin         copies standard input to standard output until its end
//   fill N             N bytes to standard output and N to standard error, in interleaved chunks
//   box CAPTION TEXT STYLE
//                      a message box; CAPTION and TEXT understand \n \r \t \\ \xHH; STYLE is a
//                      number or names joined by '+' (ok okcancel abortretryignore yesnocancel
//                      yesno retrycancel iconerror iconquestion iconwarning iconinfo def2 def3);
//                      then prints "box IDxxx" for the button that closed it
//   window TITLE       shows a plain window for two seconds
//   events TITLE       shows a window that reports what a person does to it, until it is closed:
//                      its client area is 320x240, filled with #2080C0, with a red (#FF0000)
//                      block from 10,10 to 50,30 and a static "Panel" at 200,160 (100x60) that
//                      holds a static "Label" at 10,10 (80x20). Each event is a line on
//                      standard output and becomes the title:
//                        click X,Y / double-click X,Y / right-click X,Y   (client coordinates)
//                        key [Ctrl+][Alt+][Shift+]NAME   a key that types no character
//                        typed TEXT     characters typed since the last other event (UTF-8)
//                        close-box      the caption's close box pressed with the mouse
//                        close          the window asked to close (it then closes)
//   sleep MS
//   exit N             ends at once with exit code N (0..4294967295)
// Without an exit action the program ends with 0; a bad command line ends it with 99.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT kBadUsage = 99;
constexpr DWORD kWindowShownMs = 2000;

void writeAll(DWORD which, const char* data, size_t size) {
    HANDLE h = GetStdHandle(which);
    while (size > 0) {
        DWORD wrote = 0;
        const DWORD chunk = size > 65536 ? 65536 : static_cast<DWORD>(size);
        if (!h || h == INVALID_HANDLE_VALUE || !WriteFile(h, data, chunk, &wrote, nullptr) || wrote == 0)
            return;
        data += wrote;
        size -= wrote;
    }
}

void writeLine(DWORD which, const std::string& text) {
    const std::string line = text + "\n";
    writeAll(which, line.data(), line.size());
}

[[noreturn]] void fail(const std::string& message) {
    writeLine(STD_ERROR_HANDLE, "uifixture: " + message);
    ExitProcess(kBadUsage);
}

unsigned long number(const char* text) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (!*text || *end) fail(std::string("not a number: ") + text);
    return v;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (hexDigit(p[1]) >= 0 && hexDigit(p[2]) >= 0) {
                out += static_cast<char>(hexDigit(p[1]) * 16 + hexDigit(p[2]));
                p += 2;
                break;
            }
            fail("bad \\x escape");
        default: out += *p; break;
        }
    }
    return out;
}

UINT boxStyle(const char* text) {
    if (*text >= '0' && *text <= '9') return static_cast<UINT>(number(text));
    static const struct {
        const char* name;
        UINT bits;
    } kNames[] = {
        {"ok", MB_OK},         {"okcancel", MB_OKCANCEL},     {"abortretryignore", MB_ABORTRETRYIGNORE},
        {"yesnocancel", MB_YESNOCANCEL}, {"yesno", MB_YESNO}, {"retrycancel", MB_RETRYCANCEL},
        {"iconerror", MB_ICONERROR},     {"iconquestion", MB_ICONQUESTION},
        {"iconwarning", MB_ICONWARNING}, {"iconinfo", MB_ICONINFORMATION},
        {"def2", MB_DEFBUTTON2},         {"def3", MB_DEFBUTTON3},
    };
    UINT style = 0;
    std::string all(text);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t plus = all.find('+', start);
        const std::string name = all.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        bool known = false;
        for (const auto& n : kNames) {
            if (name == n.name) {
                style |= n.bits;
                known = true;
            }
        }
        if (!known) fail("unknown box style: " + name);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return style;
}

std::string buttonName(int id) {
    switch (id) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    case IDTRYAGAIN: return "IDTRYAGAIN";
    case IDCONTINUE: return "IDCONTINUE";
    default: return std::to_string(id);
    }
}

void echoStdin() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buf[4096];
    DWORD got = 0;
    while (in && in != INVALID_HANDLE_VALUE && ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0)
        writeAll(STD_OUTPUT_HANDLE, buf, got);
}

void fill(unsigned long count) {
    std::string chunk;
    for (int i = 0; i < 1024; ++i) chunk += static_cast<char>('a' + i % 26);
    for (unsigned long done = 0; done < count;) {
        const size_t n = count - done < chunk.size() ? count - done : chunk.size();
        writeAll(STD_OUTPUT_HANDLE, chunk.data(), n);
        writeAll(STD_ERROR_HANDLE, chunk.data(), n);
        done += n;
    }
}

LRESULT CALLBACK plainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void showWindow(const char* title) {
    static const char kClass[] = "KestrunFixtureWindow";
    WNDCLASSA wc{};
    wc.lpfnWndProc = plainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    HWND hwnd = CreateWindowA(kClass, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                              200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) fail("cannot create a window");
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    const ULONGLONG until = GetTickCount64() + kWindowShownMs;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    DestroyWindow(hwnd);
}

// ---- the events window ----

constexpr COLORREF kEventsBackground = RGB(0x20, 0x80, 0xC0);
constexpr COLORREF kEventsBlock = RGB(0xFF, 0x00, 0x00);
constexpr RECT kEventsBlockRect{10, 10, 50, 30};
constexpr int kEventsClientWidth = 320;
constexpr int kEventsClientHeight = 240;
constexpr int kEventsLeft = 60;
constexpr int kEventsTop = 50;

std::wstring typedText;  // characters typed and not yet reported

std::wstring wideText(const std::string& text, UINT codePage) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<size_t>(
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()))));
    return out;
}

std::string utf8Text(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                       out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// The event (UTF-8) as a line on standard output and as the window's title.
void reportEvent(HWND hwnd, const std::string& event) {
    writeLine(STD_OUTPUT_HANDLE, event);
    SetWindowTextW(hwnd, wideText(event, CP_UTF8).c_str());
}

void flushTyped(HWND hwnd) {
    if (typedText.empty()) return;
    const std::string text = utf8Text(typedText);
    typedText.clear();
    reportEvent(hwnd, "typed " + text);
}

std::string keyName(WPARAM vk) {
    static const struct {
        WPARAM vk;
        const char* name;
    } kNames[] = {
        {VK_RETURN, "Return"}, {VK_ESCAPE, "Escape"}, {VK_TAB, "Tab"},       {VK_BACK, "Backspace"},
        {VK_SPACE, "Space"},   {VK_DELETE, "Delete"}, {VK_INSERT, "Insert"}, {VK_HOME, "Home"},
        {VK_END, "End"},       {VK_PRIOR, "PageUp"},  {VK_NEXT, "PageDown"}, {VK_UP, "Up"},
        {VK_DOWN, "Down"},     {VK_LEFT, "Left"},     {VK_RIGHT, "Right"},
    };
    for (const auto& k : kNames) {
        if (k.vk == vk) return k.name;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
    char hex[8];
    wsprintfA(hex, "0x%02X", static_cast<unsigned>(vk));
    return hex;
}

bool isModifier(WPARAM vk) {
    return vk == VK_PACKET /* carries a typed character */ || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
           vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU ||
           vk == VK_RMENU;
}

// A key press worth its own line: not a modifier, and not one that only types a character (that
// one arrives as WM_CHAR).
void reportKey(HWND hwnd, WPARAM vk, bool altDown) {
    if (isModifier(vk)) return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool typesCharacter = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR) != 0 &&
                                vk != VK_RETURN && vk != VK_TAB && vk != VK_ESCAPE && vk != VK_BACK;
    if (typesCharacter && !ctrl && !altDown) return;
    flushTyped(hwnd);
    reportEvent(hwnd, std::string("key ") + (ctrl ? "Ctrl+" : "") + (altDown ? "Alt+" : "") +
                          (shift ? "Shift+" : "") + keyName(vk));
}

std::string pointOf(LPARAM lp) {
    return std::to_string(static_cast<short>(LOWORD(lp))) + "," + std::to_string(static_cast<short>(HIWORD(lp)));
}

LRESULT CALLBACK eventsWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        flushTyped(hwnd);
        reportEvent(hwnd, std::string(msg == WM_LBUTTONDOWN ? "click " : msg == WM_RBUTTONDOWN ? "right-click " : "double-click ") +
                              pointOf(lp));
        return 0;
    case WM_KEYDOWN:
        reportKey(hwnd, wp, false);
        return 0;
    case WM_SYSKEYDOWN:
        reportKey(hwnd, wp, (lp & (1 << 29)) != 0);
        break;  // the system's own keys (Alt+F4) still work
    case WM_CHAR:
        if (wp >= 0x20) {
            typedText += static_cast<wchar_t>(wp);
            SetWindowTextW(hwnd, (L"typing " + typedText).c_str());
        }
        return 0;
    case WM_SYSCHAR:
        return 0;  // no menu to open, no beep
    case WM_NCLBUTTONDOWN:
        if (wp == HTCLOSE) {
            flushTyped(hwnd);
            reportEvent(hwnd, "close-box");
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH block = CreateSolidBrush(kEventsBlock);
        FillRect(dc, &kEventsBlockRect, block);
        DeleteObject(block);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        flushTyped(hwnd);
        reportEvent(hwnd, "close");
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void showEventsWindow(const char* title) {
    // A Unicode window, so that typed characters arrive whatever the ANSI code page.
    static const wchar_t kClass[] = L"KestrunFixtureEvents";
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = eventsWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(kEventsBackground);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    RECT frame{0, 0, kEventsClientWidth, kEventsClientHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND hwnd = CreateWindowW(kClass, wideText(title, CP_ACP).c_str(), WS_OVERLAPPEDWINDOW, kEventsLeft, kEventsTop, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) fail("cannot create a window");
    HWND panel = CreateWindowA("Static", "Panel", WS_CHILD | WS_VISIBLE | SS_LEFT, 200, 160, 100, 60, hwnd,
                               reinterpret_cast<HMENU>(101), wc.hInstance, nullptr);
    CreateWindowA("Static", "Label", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 80, 20, panel,
                  reinterpret_cast<HMENU>(102), wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto need = [&](int i, int count) {
        if (i + count >= argc) fail(std::string(argv[i]) + " needs " + std::to_string(count) + " argument(s)");
    };
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        if (action == "print" || action == "eprint") {
            need(i, 1);
            writeLine(action == "print" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, argv[++i]);
        } else if (action == "echo-stdin") {
            echoStdin();
        } else if (action == "fill") {
            need(i, 1);
            fill(number(argv[++i]));
        } else if (action == "box") {
            need(i, 3);
            const std::string caption = unescape(argv[i + 1]);
            const std::string text = unescape(argv[i + 2]);
            const UINT style = boxStyle(argv[i + 3]);
            i += 3;
            writeLine(STD_OUTPUT_HANDLE, "box " + buttonName(MessageBoxA(nullptr, text.c_str(), caption.c_str(), style)));
        } else if (action == "window") {
            need(i, 1);
            showWindow(argv[++i]);
        } else if (action == "events") {
            need(i, 1);
            showEventsWindow(argv[++i]);
        } else if (action == "sleep") {
            need(i, 1);
            Sleep(static_cast<DWORD>(number(argv[++i])));
        } else if (action == "exit") {
            need(i, 1);
            ExitProcess(static_cast<UINT>(number(argv[++i])));
        } else {
            fail("unknown action: " + action);
        }
    }
    return 0;
}
