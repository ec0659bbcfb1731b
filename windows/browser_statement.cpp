// BROWSER: drives the browser control a window hosts and reads what its events reported.
#include <windows.h>

#include <new>
#include <string>

#include "browser_control.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

enum BrowserCommand : std::int32_t {
    kNavigate = 0,
    kGoHome = 1,
    kGoBack = 2,
    kGoForward = 3,
    kRefresh = 4,
    kStop = 5,
    kPageName = 6,
    kCanGoBack = 7,
    kCanGoForward = 8,
    kCancelNavigation = 9,
    kPostData = 10,
    kHeaders = 11,
    kUrl = 12,
    kPrint = 13,
    kShowHtml = 14,
};

constexpr char kBlankPage[] = "about:blank";

Statement* browserTextResult(Kestrun& k, Statement* st, const std::string& text) {
    return setStringResult(k, st, text.data(), text.size());
}

// Argument 2 as text into out; false with errorCode set (2 when memory ran out).
bool fetchText(Kestrun& k, Statement* st, std::string& out) {
    ArgValue value;
    if (!k.getArg(value, st, 2, TypeString)) return false;
    const TextView text = textOf(k, value);
    try {
        out.assign(text.text, text.length);
    } catch (const std::bad_alloc&) {
        k.errorCode = 2;
        return false;
    }
    return true;
}

}  // namespace

// BROWSER window, sub-command [, text].
// 1. Without arguments nothing happens.
// 2. A window of the program (25) that hosts a browser (66); a sub-command from 0 to 14 (7).
// 3. 0 navigates to the URL text; 1 home; 2 back and 3 forward, each only when the control said
//    it can; 4 reload; 5 stop; 6 STRING the page's name; 7 and 8 INT whether back and forward
//    are possible; 9 cancels the navigation being announced (in the handler of event 0x800D);
//    10, 11, 12 STRING the post data, headers and URL of the last announced navigation (12 also
//    of the last completed one); 13 prints the page (the control asks the user); 14 shows the
//    HTML text as the page: it waits for a blank page, which it is loaded into once complete.
// Navigating raises the control's events, whose handlers may close the window: the window object
// stays until the statement ends, and nothing is done with the control after such a call.
Statement* Kestrun::CmdBrowser(Statement* st) {
    if (st->argCount == 0) return st;
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    if (!window->browser.control) return failStatement(*this, 66);
    std::int32_t command;
    if (!fetchInt(*this, st, 1, command) || !stillHeld(*this, window)) return nullptr;
    if (command < kNavigate || command > kShowHtml) return failStatement(*this, 7);

    std::string text;
    if (command == kNavigate || command == kShowHtml) {
        if (!fetchText(*this, st, text) || !stillHeld(*this, window)) return nullptr;
    }
    BrowserState& state = window->browser;
    if (!state.control) return failStatement(*this, 66);
    win32::WindowObject::UseGuard inUse(window);
    BrowserControl& control = *state.control;
    switch (command) {
        case kNavigate: control.navigate(text); break;
        case kGoHome: control.goHome(); break;
        case kGoBack:
            if (state.canGoBack) control.goBack();
            break;
        case kGoForward:
            if (state.canGoForward) control.goForward();
            break;
        case kRefresh: control.refresh(); break;
        case kStop: control.stop(); break;
        case kPageName: return browserTextResult(*this, st, control.locationName());
        case kCanGoBack: return setIntResult(*this, st, state.canGoBack ? 1 : 0);
        case kCanGoForward: return setIntResult(*this, st, state.canGoForward ? 1 : 0);
        case kCancelNavigation: state.allowNavigate = false; break;
        case kPostData: return browserTextResult(*this, st, state.navigatePostData);
        case kHeaders: return browserTextResult(*this, st, state.navigateHeaders);
        case kUrl: return browserTextResult(*this, st, state.navigateUrl);
        case kPrint: control.print(); break;
        case kShowHtml:
            state.htmlText.swap(text);
            state.htmlPending = true;
            control.navigate(kBlankPage);
            break;
        default: break;
    }
    return errorCode ? nullptr : st;
}

}  // namespace kestrun
