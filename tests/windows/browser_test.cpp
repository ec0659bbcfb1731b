// A window that hosts the browser control: its creation, every sub-command of BROWSER, the
// before-navigate event with the URL in the window's state, cancelling from the handler, the
// events the control reports through its site, and giving the control back when the window
// closes (no reference to the control or to our site left behind).
//
// The platform's browser control here has no HTML engine: a navigation is announced (the
// before-navigate event) but never completes, so completion, history state and document events
// are raised through the site as the control raises them.
#include <exdisp.h>
#include <exdispid.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser_control.h"
#include "window_harness.h"

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM b : WINDOW
DIM plain : WINDOW
DIM empty : WINDOW
DIM url : STRING
DIM doneUrl : STRING
DIM t : STRING
DIM n : INT
DIM seen : INT
DIM done : INT
DIM cancel : INT
DIM closeIn : INT
OPENWINDOW b, 0, 0, 400, 300, 0x100, 0, "Browser", onBrowser
OPENWINDOW plain, 0, 0, 200, 100, 0, 0, "Plain", onPlain
END
SUB onBrowser
  IF @EVT_CODE = @MSG_BROWSE_BEFORE
    seen = seen + 1
    url = BROWSER(b, 12)
    IF cancel THEN BROWSER b, 9
    IF closeIn THEN CLOSEWINDOW b
  ENDIF
  IF @EVT_CODE = @MSG_BROWSE_DONE
    done = done + 1
    doneUrl = BROWSER(b, 12)
  ENDIF
  RETURN
SUB onPlain
  RETURN
)";

constexpr char kPage[] = "http://127.0.0.1:9/page.html";

class Browser : public WindowProgram {
protected:
    void SetUp() override {
        ::OleInitialize(nullptr);
        sitesBefore = BrowserSite::liveSites();
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("b"), nullptr);
        ASSERT_NE(window("b")->browser.control, nullptr) << "the platform's browser control was not made";
    }
    void TearDown() override {
        WindowProgram::TearDown();
        ::OleUninitialize();
    }
    BrowserControl& control() { return *window("b")->browser.control; }
    // The control's window: the child of the browser window.
    HWND controlWindow() { return ::GetWindow(hwnd("b"), GW_CHILD); }
    // Delivers event id of the control through its site, with parameters given first to last.
    void raise(DISPID id, std::vector<VARIANT> parameters) {
        std::vector<VARIANT> reversed(parameters.rbegin(), parameters.rend());
        DISPPARAMS call{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        control().site()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &call, nullptr, nullptr, nullptr);
    }
    // Dispatches the thread's messages for a while (the control's deferred release runs on a
    // timer of the next message pass).
    static void pumpAWhile() {
        for (int i = 0; i < 10; ++i) {
            ::Sleep(20);
            pumpMessages();
        }
    }
    long sitesBefore = 0;
};

VARIANT variantOf(long value) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}
VARIANT boolOf(bool value) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
VARIANT referenceTo(VARIANT* target) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&v) = target;
    return v;
}
VARIANT dispatchOf(IDispatch* dispatch) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = dispatch;
    return v;
}

TEST_F(Browser, TheWindowHostsTheControlOverItsClientArea) {
    HWND inner = controlWindow();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(::IsWindowVisible(inner));
    RECT client{}, placed{};
    ::GetClientRect(hwnd("b"), &client);
    ::GetClientRect(inner, &placed);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom);
    EXPECT_EQ(window("plain")->browser.control, nullptr);

    // The control follows the window's size.
    ASSERT_EQ(statement("MOVEWINDOW b, 10, 10, 500, 350"), 0);
    ::GetClientRect(hwnd("b"), &client);
    ::GetClientRect(inner, &placed);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom);
}

TEST_F(Browser, SubCommandResultsAndErrors) {
    struct ResultCase {
        const char* line;
        const char* variable;
        std::int32_t intResult;
    };
    const ResultCase ints[] = {
        {"n = BROWSER(b, 7)", "n", 0},
        {"n = BROWSER(b, 8)", "n", 0},
    };
    for (const ResultCase& c : ints) {
        setInt(c.variable, -1);
        EXPECT_EQ(statement(c.line), 0) << c.line;
        EXPECT_EQ(intOf(c.variable), c.intResult) << c.line;
    }
    for (const char* line : {"t = BROWSER(b, 10)", "t = BROWSER(b, 11)", "t = BROWSER(b, 12)", "t = BROWSER(b, 6)"}) {
        ASSERT_EQ(statement("t = \"old\""), 0);
        EXPECT_EQ(statement(line), 0) << line;
        EXPECT_EQ(textOf("t"), "") << line;
    }
    // Back and forward without history, stop, refresh, cancelling outside a navigation and no
    // arguments at all do nothing and report nothing.
    for (const char* line : {"BROWSER", "BROWSER b, 2", "BROWSER b, 3", "BROWSER b, 5", "BROWSER b, 9"})
        EXPECT_EQ(statement(line), 0) << line;
    EXPECT_EQ(intOf("seen"), 0);

    struct ErrorCase {
        const char* line;
        int error;
    };
    const ErrorCase errors[] = {
        {"BROWSER plain, 7", 66},
        {"BROWSER empty, 7", 25},
        {"BROWSER 12345, 7", 25},
        {"BROWSER b, 15", 7},
        {"BROWSER b, -1", 7},
        {"BROWSER b", 56},
        {"BROWSER b, 0", 56},
        {"BROWSER b, 14", 56},
        {"BROWSER b, 0, n", 14},
        {"BROWSER b, t", 19},
    };
    for (const ErrorCase& c : errors) EXPECT_EQ(statement(c.line), c.error) << c.line;
}

TEST_F(Browser, NavigatingAnnouncesTheUrlToTheHandler) {
    ASSERT_EQ(statement(std::string("BROWSER b, 0, \"") + kPage + "\""), 0);
    pumpMessages();
    EXPECT_EQ(intOf("seen"), 1);
    EXPECT_EQ(textOf("url"), kPage);
    EXPECT_EQ(window("b")->browser.navigateUrl, kPage);
    EXPECT_TRUE(window("b")->browser.allowNavigate);
}

TEST_F(Browser, AHandlerThatCancelsStopsTheNavigation) {
    setInt("cancel", 1);
    ASSERT_EQ(statement(std::string("BROWSER b, 0, \"") + kPage + "\""), 0);
    pumpMessages();
    EXPECT_EQ(intOf("seen"), 1);
    EXPECT_EQ(textOf("url"), kPage);
    EXPECT_FALSE(window("b")->browser.allowNavigate);
    // The control did not go there: it is not busy and has no location.
    VARIANT_BOOL busy = VARIANT_TRUE;
    ASSERT_TRUE(SUCCEEDED(control().browser()->get_Busy(&busy)));
    EXPECT_EQ(busy, VARIANT_FALSE);
    win32::OwnedBstr location;
    control().browser()->get_LocationURL(location.receive());
    EXPECT_TRUE(!location || ::SysStringLen(location.get()) == 0);

    // The next announced navigation is allowed again before the handler runs.
    setInt("cancel", 0);
    ASSERT_EQ(statement("BROWSER b, 0, \"http://127.0.0.1:9/other.html\""), 0);
    EXPECT_EQ(intOf("seen"), 2);
    EXPECT_TRUE(window("b")->browser.allowNavigate);
}

TEST_F(Browser, HtmlTextWaitsForTheBlankPageAndTheLastTextWins) {
    setInt("cancel", 1);  // the blank page never loads here; keep the control idle
    ASSERT_EQ(statement("BROWSER b, 14, \"<p>first</p>\""), 0);
    ASSERT_EQ(statement("BROWSER b, 14, \"<p>second</p>\""), 0);
    EXPECT_EQ(textOf("url"), "about:blank");
    BrowserState& state = window("b")->browser;
    EXPECT_TRUE(state.htmlPending);
    EXPECT_EQ(state.htmlText, "<p>second</p>");
    // A frame's document completing leaves the text waiting; the control's own document takes it.
    window("b")->browserDocumentComplete(false);
    EXPECT_TRUE(state.htmlPending);
    window("b")->browserDocumentComplete(true);
    EXPECT_FALSE(state.htmlPending);
}

TEST_F(Browser, TheSiteTurnsTheControlsEventsIntoState) {
    // CommandStateChange(command, enable): 2 is back, 1 forward.
    raise(DISPID_COMMANDSTATECHANGE, {variantOf(CSC_NAVIGATEBACK), boolOf(true)});
    raise(DISPID_COMMANDSTATECHANGE, {variantOf(CSC_NAVIGATEFORWARD), boolOf(true)});
    ASSERT_EQ(statement("n = BROWSER(b, 7)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    ASSERT_EQ(statement("n = BROWSER(b, 8)"), 0);
    EXPECT_EQ(intOf("n"), 1);
    EXPECT_EQ(statement("BROWSER b, 2"), 0);
    raise(DISPID_COMMANDSTATECHANGE, {variantOf(CSC_NAVIGATEBACK), boolOf(false)});
    ASSERT_EQ(statement("n = BROWSER(b, 7)"), 0);
    EXPECT_EQ(intOf("n"), 0);
    raise(DISPID_COMMANDSTATECHANGE, {variantOf(-1), boolOf(false)});
    ASSERT_EQ(statement("n = BROWSER(b, 8)"), 0);
    EXPECT_EQ(intOf("n"), 1);

    // NavigateComplete2(dispatch, URL): the URL by reference, the event for the handler.
    VARIANT url;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(L"http://127.0.0.1:9/done.html");
    raise(DISPID_NAVIGATECOMPLETE2, {dispatchOf(nullptr), referenceTo(&url)});
    EXPECT_EQ(intOf("done"), 1);
    EXPECT_EQ(textOf("doneUrl"), "http://127.0.0.1:9/done.html");

    // BeforeNavigate2 with headers and post data (bytes, read up to the first zero), cancelled.
    VARIANT headers, postData, flags, frame;
    ::VariantInit(&headers);
    V_VT(&headers) = VT_BSTR;
    V_BSTR(&headers) = ::SysAllocString(L"X-Test: 1\r\n");
    SAFEARRAY* bytes = ::SafeArrayCreateVector(VT_UI1, 0, 6);
    std::memcpy(bytes->pvData, "a=1\0zz", 6);
    ::VariantInit(&postData);
    V_VT(&postData) = VT_ARRAY | VT_UI1;
    V_ARRAY(&postData) = bytes;
    VARIANT postDataReference = referenceTo(&postData);
    flags = variantOf(0);
    ::VariantInit(&frame);
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    VARIANT cancelFlag;
    ::VariantInit(&cancelFlag);
    V_VT(&cancelFlag) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelFlag) = &cancelled;
    setInt("cancel", 1);
    raise(DISPID_BEFORENAVIGATE2, {dispatchOf(nullptr), referenceTo(&url), referenceTo(&flags), referenceTo(&frame),
                                   referenceTo(&postDataReference), referenceTo(&headers), cancelFlag});
    EXPECT_EQ(cancelled, VARIANT_TRUE);
    EXPECT_EQ(intOf("seen"), 1);
    ASSERT_EQ(statement("t = BROWSER(b, 10)"), 0);
    EXPECT_EQ(textOf("t"), "a=1");
    ASSERT_EQ(statement("t = BROWSER(b, 11)"), 0);
    EXPECT_EQ(textOf("t"), "X-Test: 1\r\n");
    ::VariantClear(&url);
    ::VariantClear(&headers);
    ::VariantClear(&postData);
}

// The control's reference count once the engine has let go: a reference of the test's own is
// the only one left when Release gives 0 back.
TEST_F(Browser, ClosingTheWindowGivesTheControlBack) {
    IWebBrowser2* browser = control().browser();
    ASSERT_NE(browser, nullptr);
    browser->AddRef();
    EXPECT_EQ(BrowserSite::liveSites(), sitesBefore + 1);
    ASSERT_EQ(statement(std::string("BROWSER b, 0, \"") + kPage + "\""), 0);
    ASSERT_EQ(statement("CLOSEWINDOW b"), 0);
    pumpMessages();
    EXPECT_EQ(BrowserSite::liveSites(), sitesBefore);
    EXPECT_EQ(browser->Release(), 0u);
}

TEST_F(Browser, AHandlerThatClosesTheWindowWhileANavigationIsAnnounced) {
    IWebBrowser2* browser = control().browser();
    browser->AddRef();
    setInt("closeIn", 1);
    ASSERT_EQ(statement(std::string("BROWSER b, 0, \"") + kPage + "\""), 0);
    EXPECT_EQ(intOf("seen"), 1);
    EXPECT_EQ(window("b"), nullptr);
    // The control is given back once it is off the stack: at the next message pass.
    pumpAWhile();
    EXPECT_EQ(BrowserSite::liveSites(), sitesBefore);
    EXPECT_EQ(browser->Release(), 0u);
}

TEST_F(Browser, WindowsOpenedAndClosedLeaveNoSiteBehind) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(statement("OPENWINDOW empty, 0, 0, 200, 150, 0x100, 0, \"More\", onPlain"), 0);
        ASSERT_NE(window("empty"), nullptr);
        ASSERT_NE(window("empty")->browser.control, nullptr);
        ASSERT_EQ(statement("CLOSEWINDOW empty"), 0);
    }
    pumpAWhile();
    EXPECT_EQ(BrowserSite::liveSites(), sitesBefore + 1);
}

}  // namespace
}  // namespace kestrun::test
