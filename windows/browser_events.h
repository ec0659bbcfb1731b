// What a window that hosts a browser control learns from it. The control's site turns the
// control's automation events into these calls, with texts already converted to the program's
// code page.
#pragma once
#include <string>

namespace kestrun {

class BrowserEvents {
public:
    // A navigation to url is about to start (headers and post data as the control gives them;
    // post data as bytes, possibly with zeros). True cancels it.
    virtual bool browserBeforeNavigate(const std::string& url, const std::string& headers,
                                       const std::string& postData) = 0;
    // A navigation to url completed.
    virtual void browserNavigateComplete(const std::string& url) = 0;
    // Going back (back true) or forward became possible (enabled) or impossible.
    virtual void browserHistoryState(bool back, bool enabled) = 0;
    // A document finished loading; topLevel when it is the control's own document, not a frame's.
    virtual void browserDocumentComplete(bool topLevel) = 0;

protected:
    ~BrowserEvents() = default;
};

}  // namespace kestrun
