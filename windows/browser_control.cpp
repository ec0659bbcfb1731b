// The hosted browser control's operations.
#include "browser_control.h"

#include <cstring>
#include <new>

namespace kestrun {

namespace {

// text (the program's code page) as a new BSTR; null when memory ran out.
BSTR bstrOf(const std::string& text) {
    // An empty text skips both conversions, because a zero length would make the conversion fail;
    // SysAllocStringLen with a count of zero still returns an empty BSTR rather than null.
    const int length = static_cast<int>(text.size());
    const int wide = length ? ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
    BSTR out = ::SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (out && wide) ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, out, wide);
    return out;
}

}  // namespace

BrowserControl::~BrowserControl() { close(); }

// The control is AddRef'd before its pointer is handed to the holder, so the holder owns exactly
// one reference, and the control outlives this object if an event handler destroys it during the
// call.
win32::ComReference<IWebBrowser2> BrowserControl::hold() const {
    win32::ComReference<IWebBrowser2> held;
    if (IWebBrowser2* b = browser()) {
        b->AddRef();
        *held.receive() = b;
    }
    return held;
}

bool BrowserControl::create(HWND parent, BrowserEvents* events) {
    // A second create first gives back any control made earlier, so the object never holds two
    // controls.
    close();
    RECT area{};
    ::GetClientRect(parent, &area);
    // The new site holds one reference, and receive passes it to site_ without adding another.
    auto* site = new (std::nothrow) BrowserSite(parent, area, events);
    if (!site) return false;
    *site_.receive() = site;
    if (site->createControl()) return true;
    // A failed createControl has already shut the site down, so this drops the last reference.
    site_.reset();
    return false;
}

void BrowserControl::close() {
    if (!site_) return;
    // shutDown must run before the reset: it breaks the control's references to the site, which
    // would otherwise keep the site alive.
    site_->shutDown();
    site_.reset();
}

void BrowserControl::resize(int width, int height) {
    if (site_) site_->place(RECT{0, 0, width, height});
}

void BrowserControl::goBack() {
    if (auto b = hold()) b->GoBack();
}

void BrowserControl::goForward() {
    if (auto b = hold()) b->GoForward();
}

void BrowserControl::goHome() {
    if (auto b = hold()) b->GoHome();
}

void BrowserControl::navigate(const std::string& url) {
    auto b = hold();
    if (!b) return;
    win32::OwnedBstr target(bstrOf(url));
    if (!target) return;
    win32::OwnedVariant flags, frame, postData, headers;
    b->Navigate(target.get(), flags.get(), frame.get(), postData.get(), headers.get());
}

void BrowserControl::refresh() {
    if (auto b = hold()) b->Refresh();
}

void BrowserControl::stop() {
    if (auto b = hold()) b->Stop();
}

std::string BrowserControl::locationName() {
    auto b = hold();
    if (!b) return {};
    win32::OwnedBstr name;
    // The call can succeed and still leave the name null, so both are checked.
    if (FAILED(b->get_LocationName(name.receive())) || !name) return {};
    const int length = static_cast<int>(::SysStringLen(name.get()));
    // The first call only measures the converted size; the second call fills the string of that
    // size.
    const int bytes = length ? ::WideCharToMultiByte(CP_ACP, 0, name.get(), length, nullptr, 0, nullptr, nullptr) : 0;
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, name.get(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

void BrowserControl::print() {
    if (auto b = hold()) b->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
}

// The text goes into movable global memory (zero-terminated) under a stream that leaves the
// memory to us; the document starts new and loads from the stream.
bool BrowserControl::loadHtml(const std::string& text) {
    auto b = hold();
    if (!b) return false;
    // One extra byte holds the zero terminator.
    win32::OwnedGlobal memory(text.size() + 1);
    if (!memory.get()) return false;
    void* bytes = ::GlobalLock(memory.get());
    if (!bytes) return false;
    std::memcpy(bytes, text.data(), text.size());
    static_cast<char*>(bytes)[text.size()] = '\0';
    ::GlobalUnlock(memory.get());

    // The stream is declared after memory, so it is destroyed first; with FALSE it never frees the
    // global memory, which memory's owner frees last.
    win32::ComReference<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(memory.get(), FALSE, stream.receive()))) return false;
    win32::ComReference<IDispatch> document;
    if (FAILED(b->get_Document(document.receive())) || !document) return false;
    win32::ComReference<IPersistStreamInit> persist;
    if (FAILED(document->QueryInterface(IID_IPersistStreamInit, persist.receiveUntyped()))) return false;
    // The document is made new before it loads the stream.
    if (FAILED(persist->InitNew())) return false;
    return SUCCEEDED(persist->Load(stream.get()));
}

}  // namespace kestrun
