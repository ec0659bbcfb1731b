// CKestrunWnd: one window a program opened. It keeps the window's picture in a screen-sized
// off-screen surface and repaints from it, holds the window's drawing state (pen, font, colours,
// modes, current position) between drawing statements, offers every message to the program's
// handler subroutine before its own processing, and owns its MDI client and its controls.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser_events.h"
#include "gdi_handles.h"
#include "user_handles.h"
#include "window_object.h"

namespace kestrun {

class Kestrun;
class BrowserControl;

// Options of the open statement's flags that are the engine's own, not window styles.
constexpr std::uint32_t kOpenNoSurface = 0x10;
constexpr std::uint32_t kOpenMdiFrame = 0x20;
constexpr std::uint32_t kOpenNoCaption = 0x40;
constexpr std::uint32_t kOpenBrowser = 0x100;
constexpr std::uint32_t kOpenToolWindow = 0x200;
// The flags with the engine's options removed: what is left is passed on as the window style.
constexpr std::uint32_t stylePartOfOpenFlags(std::uint32_t flags) { return flags & 0xFFFFFC8Fu; }

// Private messages of program windows.
constexpr UINT kCloseRequestMessage = 0x8002;   // posted by the close box; delivered by the event wait
constexpr UINT kMenuEventMessage = 0x8003;
constexpr UINT kControlEventMessage = 0x8004;
constexpr UINT kSizeEventMessage = 0x8009;
constexpr UINT kBrowseBeforeMessage = 0x800D;  // the hosted browser is about to navigate
constexpr UINT kBrowseDoneMessage = 0x800E;    // the hosted browser completed a navigation
constexpr UINT kEraseEventMessage = 0x800F;

// Commands of an MDI frame's "&Window" menu and the MDI client's settings.
constexpr UINT kMdiCascadeCommand = 0x8005;
constexpr UINT kMdiTileCommand = 0x8006;
constexpr UINT kMdiArrangeCommand = 0x8007;
constexpr UINT kMdiClientId = 3244;
constexpr UINT kMdiFirstChildId = 16464;

// What a window that hosts a browser control keeps of it: the control and what its events
// reported, which the program reads and sets through BROWSER.
struct BrowserState {
    BrowserState();
    ~BrowserState();
    BrowserState(const BrowserState&) = delete;
    BrowserState& operator=(const BrowserState&) = delete;

    std::unique_ptr<BrowserControl> control;  // null: the window hosts no browser
    bool canGoBack = false;
    bool canGoForward = false;
    std::string navigateUrl;       // of the last announced or completed navigation
    std::string navigateHeaders;   // of the last announced navigation
    std::string navigatePostData;  // of the last announced navigation (bytes, zeros possible)
    bool allowNavigate = true;     // the program's handler clears it to cancel an announced navigation
    bool htmlPending = false;      // htmlText waits for the blank page to complete
    std::string htmlText;
};

class CKestrunWnd : public win32::WindowObject, public BrowserEvents {
public:
    // How the window is made (the open statement's options after decoding).
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        DWORD style = 0;
        DWORD exStyle = 0;
        HWND parent = nullptr;
        bool mdiFrame = false;
        bool mdiChild = false;
        bool browser = false;  // host a browser control over the client area (not for an MDI frame)
    };

    CKestrunWnd(Kestrun* interpreter, const char* handler, bool withSurface);
    ~CKestrunWnd() override;

    // Creates the platform window of class className (for an MDI frame also its "&Window" menu
    // and MDI client; otherwise, when asked, its browser control) and shows it with the show command its style asks for. False when the
    // platform window could not be made (a browser that could not be made leaves the window
    // without one).
    bool create(const char* className, const char* title, const Placement& placement);

    // Drawing scopes. beginDraw gives the context a drawing statement draws into, with the window's
    // drawing state selected; scopes nest (an inner one reuses the outer context). endDraw ends the
    // scope: the context's state becomes the window's, and with update the drawn part of the
    // surface is shown at once.
    HDC beginDraw();
    void endDraw(HDC dc, bool update);

    // The memory context that holds the surface, made on first use and kept for the window's life
    // (a bitmap can be selected into one context at a time: whatever reads or writes the surface
    // goes through this one). Null without a surface.
    HDC surfaceContext();

    // Hands over a temporary pen, brush or font that a statement made. Deleted at once unless the
    // open drawing scope still has it selected (a scope that a statement left open, or one held
    // open for the program); then it lives until that scope ends. The window's own pen and font
    // are never handed over.
    void releaseTemporary(HGDIOBJ object);

    // Places the MDI client beside the frame's visible tool bars and status bars. True when at
    // least one was found (and the client was moved).
    bool layoutMdiClient();

    // Creates the browser control over the whole client area (open flag 0x100). False when it
    // could not be made: the window then hosts none.
    bool createBrowser();

    // The hosted browser's events (browser_window_events.cpp): they update the browser state and
    // reach the program as events 0x800D and 0x800E.
    bool browserBeforeNavigate(const std::string& url, const std::string& headers,
                               const std::string& postData) override;
    void browserNavigateComplete(const std::string& url) override;
    void browserHistoryState(bool back, bool enabled) override;
    void browserDocumentComplete(bool topLevel) override;

    // Takes ownership of a control made in this window.
    void addChild(std::unique_ptr<win32::WindowObject> child);

    // Prints the window as a document of one page, named after the window's title, on printer
    // (a printer's context; the caller owns it). A window with a surface is printed from it,
    // the whole surface scaled uniformly to fit the page at its top left; a window without one
    // is redrawn by the program: its handler gets the paint event while every drawing statement
    // on this window draws on the page, mapped from screen coordinates (landscape: the page's
    // orientation). A page that fails aborts the document. (images_print/print_window.cpp)
    void printDocument(HDC printer, bool landscape);

    void destroyWindow() override;
    const char* eventHandlerName() const override { return handlerName.c_str(); }
    void printText(const char* text, std::size_t length) override;

    // The window's MDI client when it is an MDI frame; otherwise the window itself.
    HWND clientArea() const { return mdiClient ? mdiClient->hwnd() : hwnd(); }
    bool isMdiFrame() const { return mdiClient != nullptr; }
    bool isMdiChild() const { return mdiChild; }

    // ---- State (read and set by the statements) ----
    std::string handlerName;
    Kestrun* interpreter;
    HCURSOR cursor;
    HDC printDC = nullptr;
    HDC eraseDC = nullptr;
    HDC drawDC = nullptr;
    int drawNesting = 0;
    COLORREF backgroundColor;
    bool dialogKeys = false;
    BrowserState browser;
    win32::OwnedFont font;
    win32::OwnedPen pen;
    COLORREF textBkColor = RGB(255, 255, 255);
    int currentX = 0, currentY = 0;
    int bkMode = OPAQUE;
    int drawMode = R2_COPYPEN;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    win32::OwnedBitmap surface;
    std::vector<std::unique_ptr<win32::WindowObject>> children;
    std::unique_ptr<win32::WindowObject> mdiClient;  // null: the window is its own client area
    // An MDI frame's "&Window" menu, where its MDI client lists the document windows. It lives in
    // the menu bar; when the program's menu statements take it out of the bar, the window keeps it
    // in mdiWindowMenuOutOfBar (the MDI client still uses it) and destroys it with itself.
    HMENU mdiWindowMenu = nullptr;
    win32::OwnedMenu mdiWindowMenuOutOfBar;
    bool autoDraw;

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // One entry of the message table: the window's own processing of a message. The handler
    // gives true with the message's result in result when it handled the message; a message it
    // did not handle, or one without entry, gets the default processing.
    using MessageHandler = bool (CKestrunWnd::*)(UINT, WPARAM, LPARAM, LRESULT& result);
    struct MessageEntry {
        UINT message;
        MessageHandler handler;
    };
    static const MessageEntry kMessageTable[];
    // The table's handler of message, or null.
    static MessageHandler handlerFor(UINT message);

    bool onCreate(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onPaint(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onEraseBackground(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onClose(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onSetCursor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onLeftButtonDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onCommand(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onPlainDefault(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Offers an event to the program; the handler's result (0 when none ran).
    std::int32_t deliver(UINT message, WPARAM wParam, LPARAM lParam);
    // The processing of a message neither the program nor the table claimed: the frame's, the
    // MDI child's or the ordinary default procedure.
    LRESULT defaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);
    // Builds the MDI frame's "&Window" menu and its MDI client; shown with showCommand.
    void createMdiClient(int showCommand);
    // Sizes the hosted browser to the client area's new size.
    void fitBrowser(int width, int height);
    // Shows a part of the surface (client coordinates) on the screen at once.
    void showSurfacePart(const RECT& part);
    // Copies the drawing state back from dc (the end of a drawing scope).
    void captureState(HDC dc);

    // Deletes the objects kept for the open scope that it no longer has selected.
    void dropUnselectedTemporaries(HDC dc);

    // The context of surfaceContext with the surface selected; goes before the surface does.
    struct SurfaceContext {
        explicit SurfaceContext(HBITMAP bitmap) : dc(nullptr), selected(dc.get(), bitmap) {}
        win32::MemoryDC dc;
        win32::Selection selected;
    };

    bool mdiChild = false;
    std::unique_ptr<SurfaceContext> surfaceDC;
    std::vector<win32::GdiObject<HGDIOBJ>> scopeTemporaries;  // kept until the open scope ends
    HWND drawOwner = nullptr;  // the window whose screen context the open scope holds (no surface)
};

}  // namespace kestrun
