// A window that hosts a browser control: making the control, and what the window does with the
// control's events (its browser state, and events 0x800D and 0x800E for the program).
#include <memory>
#include <new>

#include "browser_control.h"
#include "kestrun.h"
#include "kestrun_wnd.h"

namespace kestrun {

BrowserState::BrowserState() = default;
BrowserState::~BrowserState() = default;

bool CKestrunWnd::createBrowser() {
    std::unique_ptr<BrowserControl> control(new (std::nothrow) BrowserControl);
    if (!control || !hwnd() || !control->create(hwnd(), this)) return false;
    browser.control = std::move(control);
    return true;
}

// 1. The state of the announced navigation: navigation allowed, the URL, the headers and the post
//    data (as text: up to its first zero byte).
// 2. The program sees event 0x800D; its handler may read the state and cancel (BROWSER w, 9).
// 3. Cancelled when the handler cleared allowNavigate. The window object stays while the handler
//    runs, also when the handler closes the window.
bool CKestrunWnd::browserBeforeNavigate(const std::string& url, const std::string& headers,
                                        const std::string& postData) {
    UseGuard inUse(this);
    browser.allowNavigate = true;
    browser.navigateUrl = url;
    browser.navigateHeaders = headers;
    browser.navigatePostData.assign(postData.c_str());
    if (interpreter) deliver(kBrowseBeforeMessage, 0, 0);
    return !browser.allowNavigate;
}

void CKestrunWnd::browserNavigateComplete(const std::string& url) {
    UseGuard inUse(this);
    browser.navigateUrl = url;
    if (interpreter) deliver(kBrowseDoneMessage, 0, 0);
}

void CKestrunWnd::browserHistoryState(bool back, bool enabled) {
    if (back) browser.canGoBack = enabled;
    else browser.canGoForward = enabled;
}

// HTML text waiting for the blank page goes into it when that page, the control's own document,
// completes. A frame's document completing leaves the text waiting.
void CKestrunWnd::browserDocumentComplete(bool topLevel) {
    if (!browser.htmlPending || !topLevel) return;
    browser.htmlPending = false;
    if (!browser.htmlText.empty() && browser.control) browser.control->loadHtml(browser.htmlText);
}

}  // namespace kestrun
