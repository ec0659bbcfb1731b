// The browser control a window hosts, driven through its automation interface: creation over
// the window's client area, navigation, the page's name and document, printing, and loading HTML
// text as the page.
#pragma once
#include <windows.h>

#include <string>

#include "browser_events.h"
#include "browser_site.h"
#include "com_handles.h"

namespace kestrun {

// Each operation holds a reference of its own to the control while it runs: a call can raise an
// event whose handler closes the window and with it this object, so nothing of the object is used
// once a call into the control has begun.
class BrowserControl {
public:
    BrowserControl() = default;
    // Gives the control back (see BrowserSite::shutDown).
    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    // Creates the control as a visible child of parent over its whole client area, reporting its
    // events to events. False when it could not be made (the object then has no control).
    bool create(HWND parent, BrowserEvents* events);
    // Gives the control back now; the object then has no control.
    void close();
    // Places the control over (0, 0, width, height) of the parent's client area and shows it.
    void resize(int width, int height);

    void goBack();
    void goForward();
    void goHome();
    // Navigates to url with no flags, target frame, post data or headers.
    void navigate(const std::string& url);
    void refresh();
    void stop();
    // The name (title) of the current page; empty when there is none.
    std::string locationName();
    // Prints the page, letting the control ask the user.
    void print();
    // Loads text into the current document as its HTML source (the document must be blank and
    // complete). False when the document refuses.
    bool loadHtml(const std::string& text);

    // The control's automation interface; null without control.
    IWebBrowser2* browser() const { return site_ ? site_->browser() : nullptr; }
    // The control's site (for its reference count); null without control.
    BrowserSite* site() const { return site_.get(); }

private:
    // A reference of the caller's own to the automation interface; empty without control.
    win32::ComReference<IWebBrowser2> hold() const;

    win32::ComReference<BrowserSite> site_;
};

}  // namespace kestrun
