// CKestrunWnd: creation, the message processing (program first, then the message table, then
// the default procedure), painting from the surface, erasing, MDI frames and destruction.
#include "kestrun_wnd.h"

#include <commctrl.h>

#include <utility>

#include "browser_control.h"
#include "kestrun.h"
#include "user_handles.h"

namespace kestrun {

using win32::MemoryDC;
using win32::OwnedBrush;
using win32::PaintScope;
using win32::SavedState;
using win32::Selection;
using win32::WindowDC;

namespace {

std::uint32_t wordOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

CKestrunWnd::CKestrunWnd(Kestrun* interpreter, const char* handler, bool withSurface)
    : handlerName(handler ? handler : ""),
      interpreter(interpreter),
      cursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))),
      backgroundColor(::GetSysColor(COLOR_WINDOW)),
      autoDraw(withSurface) {}

CKestrunWnd::~CKestrunWnd() {
    // Deleted without being closed (the end of the run): no more events, then the window goes
    // before its controls, its MDI client and its surface.
    interpreter = nullptr;
    destroyWindow();
}

bool CKestrunWnd::create(const char* className, const char* title, const Placement& placement) {
    mdiChild = placement.mdiChild;
    if (!createAttached(placement.exStyle, className, title, placement.style, placement.x, placement.y,
                        placement.width, placement.height, placement.parent, nullptr, nullptr))
        return false;
    int show = SW_SHOW;
    if (placement.style & WS_MAXIMIZE) show = SW_SHOWMAXIMIZED;
    if (placement.style & WS_MINIMIZE) show = SW_SHOWMINIMIZED;
    // The program sees the events of showing; a handler may close the window meanwhile.
    UseGuard inUse(this);
    ::ShowWindow(hwnd(), show);
    if (placement.mdiFrame && hwnd()) createMdiClient(show);
    else if (placement.browser && hwnd()) createBrowser();
    return true;
}

void CKestrunWnd::createMdiClient(int showCommand) {
    win32::OwnedMenu windowMenu(::CreateMenu());
    win32::OwnedMenu menuBar(::CreateMenu());
    HMENU popup = windowMenu.get();
    if (windowMenu && menuBar) {
        ::AppendMenuA(popup, MF_STRING, kMdiCascadeCommand, "&Cascade");
        ::AppendMenuA(popup, MF_STRING, kMdiTileCommand, "&Tile");
        ::AppendMenuA(popup, MF_STRING, kMdiArrangeCommand, "&Arrange Icons");
        if (::AppendMenuA(menuBar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Window"))
            mdiWindowMenu = windowMenu.release();
        if (::SetMenu(hwnd(), menuBar.get())) menuBar.release();
        else mdiWindowMenu = nullptr;  // gone with the bar
    }
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    CLIENTCREATESTRUCT creation{popup, kMdiFirstChildId};
    HWND mdi = ::CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                 client.right, client.bottom, hwnd(), reinterpret_cast<HMENU>(kMdiClientId),
                                 ::GetModuleHandleA(nullptr), &creation);
    // Without a client window the frame stays a frame (its default processing needs one) whose
    // document windows cannot open.
    mdiClient = std::make_unique<win32::ForeignWindow>(mdi);
    if (mdi) ::ShowWindow(mdi, showCommand);
}

void CKestrunWnd::addChild(std::unique_ptr<win32::WindowObject> child) {
    if (!child) return;
    children.push_back(std::move(child));
    if (isMdiFrame()) layoutMdiClient();
}

bool CKestrunWnd::layoutMdiClient() {
    if (!isMdiFrame() || children.empty() || !hwnd()) return false;
    RECT area{};
    ::GetClientRect(hwnd(), &area);
    bool found = false;
    for (const auto& child : children) {
        HWND bar = child->hwnd();
        if (!bar || !::IsWindowVisible(bar)) continue;
        char className[32] = {};
        ::GetClassNameA(bar, className, sizeof className);
        RECT r{};
        ::GetWindowRect(bar, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (lstrcmpiA(className, TOOLBARCLASSNAMEA) == 0) {
            found = true;
            const LONG style = ::GetWindowLongA(bar, GWL_STYLE);
            const bool vertical = (style & CCS_VERT) != 0;
            switch (style & 3) {
                case CCS_TOP:
                    if (vertical) area.left += width; else area.top += height;
                    break;
                case CCS_BOTTOM:
                    if (vertical) area.right -= width; else area.bottom -= height;
                    break;
                default: break;
            }
        } else if (lstrcmpiA(className, STATUSCLASSNAMEA) == 0) {
            found = true;
            area.bottom -= height;
        }
    }
    if (found && mdiClient->hwnd())
        ::MoveWindow(mdiClient->hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    return found;
}

void CKestrunWnd::destroyWindow() {
    // The browser control goes before the window it lives in.
    browser.control.reset();
    HWND window = hwnd();
    if (!window) return;
    if (!::IsWindow(window)) {
        WindowObject::destroyWindow();
        return;
    }
    // A document window of an MDI frame is destroyed by its MDI client.
    if (mdiChild) {
        if (HWND client = ::GetParent(window)) ::SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    }
    WindowObject::destroyWindow();
}

void CKestrunWnd::printText(const char* text, std::size_t length) {
    UseGuard inUse(this);
    HDC dc = beginDraw();
    if (!dc) return;
    POINT at{};
    ::GetCurrentPositionEx(dc, &at);
    ::TextOutA(dc, at.x, at.y, text, static_cast<int>(length));
    endDraw(dc, true);
}

// ---- Messages ----------------------------------------------------------------------------------

const CKestrunWnd::MessageEntry CKestrunWnd::kMessageTable[] = {
    {WM_CREATE, &CKestrunWnd::onCreate},
    {WM_PAINT, &CKestrunWnd::onPaint},
    {WM_ERASEBKGND, &CKestrunWnd::onEraseBackground},
    {WM_CLOSE, &CKestrunWnd::onClose},
    {WM_SETCURSOR, &CKestrunWnd::onSetCursor},
    {WM_LBUTTONDOWN, &CKestrunWnd::onLeftButtonDown},
    {WM_COMMAND, &CKestrunWnd::onCommand},
    // Scroll bars: controls of their own get them back when controls handle them; until then, and
    // for the window's own bars, the default.
    {WM_HSCROLL, &CKestrunWnd::onPlainDefault},
    {WM_VSCROLL, &CKestrunWnd::onPlainDefault},
    {WM_LBUTTONUP, &CKestrunWnd::onPlainDefault},
    {WM_LBUTTONDBLCLK, &CKestrunWnd::onPlainDefault},
    {WM_RBUTTONDOWN, &CKestrunWnd::onPlainDefault},
    {WM_RBUTTONUP, &CKestrunWnd::onPlainDefault},
    {WM_RBUTTONDBLCLK, &CKestrunWnd::onPlainDefault},
    {WM_KEYDOWN, &CKestrunWnd::onPlainDefault},
    {WM_KEYUP, &CKestrunWnd::onPlainDefault},
    {WM_MENUSELECT, &CKestrunWnd::onPlainDefault},
    {WM_MOUSEACTIVATE, &CKestrunWnd::onPlainDefault},
    {WM_ACTIVATE, &CKestrunWnd::onPlainDefault},
};

CKestrunWnd::MessageHandler CKestrunWnd::handlerFor(UINT message) {
    for (const MessageEntry& entry : kMessageTable)
        if (entry.message == message) return entry.handler;
    return nullptr;
}

std::int32_t CKestrunWnd::deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    EventRecord record{message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam), 0, 0};
    return interpreter ? interpreter->dispatchEvent(this, &record) : 0;
}

// 1. WM_DESTROY is the window's last event: the interpreter link goes first, then the program
//    sees message 2, and nothing else is done.
// 2. Every other message but the posted close request and WM_PAINT is offered to the program
//    (sizing as 0x8009 with the window in lParam, a control's WM_COMMAND as 0x8004).
// 3. A handler that closed the window ends the processing: nothing touches the window again.
// 4. The message table's handler, if it handles the message, gives the result; otherwise a
//    non-zero result of the program's handler is the result and suppresses the default
//    processing; otherwise the default processing runs.
// 5. A hosted browser is sized with the client area.
LRESULT CKestrunWnd::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        Kestrun* k = std::exchange(interpreter, nullptr);
        if (!k) return 0;
        EventRecord record{WM_DESTROY, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam), 0, 0};
        return k->dispatchEvent(this, &record);
    }
    std::int32_t handlerResult = 0;
    if (interpreter && message != kCloseRequestMessage && message != WM_PAINT) {
        UINT event = message;
        LPARAM eventParam = lParam;
        if (message == WM_SIZE || message == WM_SIZING) {
            event = kSizeEventMessage;
            eventParam = static_cast<LPARAM>(wordOf(this));
        } else if (message == WM_COMMAND && lParam != 0) {
            event = kControlEventMessage;
        }
        handlerResult = deliver(event, wParam, eventParam);
        if (!hwnd()) return handlerResult;
    }
    LRESULT result = 0;
    MessageHandler handler = handlerFor(message);
    if (!(handler && (this->*handler)(message, wParam, lParam, result)))
        result = handlerResult != 0 ? handlerResult : defaultProcessing(message, wParam, lParam);
    if (message == WM_SIZE && browser.control && hwnd()) fitBrowser(LOWORD(lParam), HIWORD(lParam));
    return result;
}

// The browser follows the client area's size; the window is redrawn once, with its children.
void CKestrunWnd::fitBrowser(int width, int height) {
    ::SendMessageA(hwnd(), WM_SETREDRAW, FALSE, 0);
    browser.control->resize(width, height);
    ::SendMessageA(hwnd(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CKestrunWnd::defaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
    if (isMdiFrame()) {
        if (message == WM_SIZE && wParam != SIZE_MINIMIZED && layoutMdiClient()) return 0;
        return ::DefFrameProcA(hwnd(), mdiClient->hwnd(), message, wParam, lParam);
    }
    if (mdiChild) return ::DefMDIChildProcA(hwnd(), message, wParam, lParam);
    return ::DefWindowProcA(hwnd(), message, wParam, lParam);
}

bool CKestrunWnd::onPlainDefault(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = ::DefWindowProcA(hwnd(), message, wParam, lParam);
    return true;
}

// Builds the surface (a bitmap of the screen's size, filled with the background colour) and takes
// the drawing state a new memory context starts with: position, pen, font, background mode and
// colour, raster operation.
bool CKestrunWnd::onCreate(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = ::DefWindowProcA(hwnd(), message, wParam, lParam);
    if (result == -1) return true;
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    WindowDC screen(hwnd());
    MemoryDC memory(screen.get());
    if (autoDraw) surface.reset(::CreateCompatibleBitmap(screen.get(), width, height));
    Selection surfaceSelected(memory.get(), autoDraw ? surface.get() : nullptr);
    backgroundColor = ::GetSysColor(COLOR_WINDOW);
    {
        OwnedBrush fill(::CreateSolidBrush(backgroundColor));
        RECT all{0, 0, width, height};
        ::FillRect(memory.get(), &all, fill.get());
    }
    POINT position{};
    ::GetCurrentPositionEx(memory.get(), &position);
    currentX = position.x;
    currentY = position.y;
    LOGPEN logPen{};
    if (::GetObjectA(::GetCurrentObject(memory.get(), OBJ_PEN), sizeof logPen, &logPen) == sizeof logPen)
        pen.reset(::CreatePenIndirect(&logPen));
    LOGFONTA logFont{};
    if (::GetObjectA(::GetCurrentObject(memory.get(), OBJ_FONT), sizeof logFont, &logFont) > 0)
        font.reset(::CreateFontIndirectA(&logFont));
    bkMode = ::GetBkMode(memory.get());
    textBkColor = ::GetBkColor(memory.get());
    drawMode = ::GetROP2(memory.get());
    result = 0;
    return true;
}

// Without a surface the program paints (event 15). With one, the part to paint is copied from
// the surface (or, while a drawing scope is open, what that scope has drawn so far from its
// context), never over the window's visible controls.
bool CKestrunWnd::onPaint(UINT, WPARAM, LPARAM, LRESULT& result) {
    result = 0;
    PaintScope paint(hwnd());
    if (!autoDraw) {
        deliver(WM_PAINT, 0, 0);
        return true;
    }
    for (const auto& child : children) {
        HWND control = child->hwnd();
        if (!control || !::IsWindowVisible(control)) continue;
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
        ::ExcludeClipRect(paint.dc(), r.left, r.top, r.right, r.bottom);
    }
    if (drawDC) {
        RECT drawn{};
        if (::GetBoundsRect(drawDC, &drawn, DCB_RESET) & DCB_SET)
            ::BitBlt(paint.dc(), drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top, drawDC,
                     drawn.left, drawn.top, SRCCOPY);
        return true;
    }
    const RECT& area = paint.area();
    if (HDC picture = surfaceContext())
        ::BitBlt(paint.dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, picture, area.left,
                 area.top, SRCCOPY);
    return true;
}

// Fills the context's clip box with the background colour, then lets the program draw a
// background of its own into that context (event 0x800F; drawing statements draw into it).
bool CKestrunWnd::onEraseBackground(UINT, WPARAM wParam, LPARAM, LRESULT& result) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    {
        OwnedBrush brush(::CreateSolidBrush(backgroundColor));
        Selection brushSelected(dc, brush.get());
        RECT clip{};
        ::GetClipBox(dc, &clip);
        ::PatBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, PATCOPY);
    }
    {
        SavedState saved(dc);
        eraseDC = dc;
        deliver(kEraseEventMessage, 0, 0);
        eraseDC = nullptr;
    }
    // What the program's background drawing left selected went with the context's state.
    if (drawNesting > 0 && drawDC)
        dropUnselectedTemporaries(drawDC);
    else
        scopeTemporaries.clear();
    result = 1;
    return true;
}

// The close box closes nothing: it posts a close request that the event wait delivers.
bool CKestrunWnd::onClose(UINT, WPARAM, LPARAM, LRESULT& result) {
    ::PostMessageA(hwnd(), kCloseRequestMessage, 0, static_cast<LPARAM>(wordOf(this)));
    result = 0;
    return true;
}

bool CKestrunWnd::onSetCursor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd()) {
        ::SetCursor(cursor);
        result = TRUE;
        return true;
    }
    result = ::DefWindowProcA(hwnd(), message, wParam, lParam);
    return true;
}

bool CKestrunWnd::onLeftButtonDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    ::SetFocus(hwnd());
    if (!(::GetWindowLongA(hwnd(), GWL_STYLE) & WS_CHILD)) ::SetActiveWindow(hwnd());
    result = ::DefWindowProcA(hwnd(), message, wParam, lParam);
    return true;
}

// An MDI frame's "&Window" commands, after the program has seen them; every other command is
// left to the default processing.
bool CKestrunWnd::onCommand(UINT, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!isMdiFrame() || lParam != 0 || !mdiClient->hwnd()) return false;
    HWND client = mdiClient->hwnd();
    switch (LOWORD(wParam)) {
        case kMdiCascadeCommand: ::SendMessageA(client, WM_MDICASCADE, 0, 0); break;
        case kMdiTileCommand: ::SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0); break;
        case kMdiArrangeCommand: ::SendMessageA(client, WM_MDIICONARRANGE, 0, 0); break;
        default: return false;
    }
    result = 1;
    return true;
}

}  // namespace kestrun
