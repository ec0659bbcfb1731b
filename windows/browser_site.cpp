// The browser control's site: creating and activating the control, its events, and giving it
// back.
#include "browser_site.h"

#include <exdispid.h>

#include <new>
#include <vector>

namespace kestrun {

namespace {

// The variant a parameter designates, through any number of by-reference variants; null for a
// missing parameter.
const VARIANT* valueOf(const VARIANT* v) {
    while (v && V_VT(v) == (VT_VARIANT | VT_BYREF)) v = V_VARIANTREF(v);
    return v;
}

// The text a parameter holds (a string or a reference to one) in the program's code page; empty
// for anything else.
std::string textOf(const VARIANT* parameter) {
    const VARIANT* v = valueOf(parameter);
    if (!v) return {};
    BSTR text = nullptr;
    if (V_VT(v) == VT_BSTR) text = V_BSTR(v);
    else if (V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v)) text = *V_BSTRREF(v);
    if (!text) return {};
    const int length = static_cast<int>(::SysStringLen(text));
    if (length == 0) return {};
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], bytes, nullptr, nullptr);
    return out;
}

// The bytes of an array parameter (post data); empty when it holds no array.
std::string bytesOf(const VARIANT* parameter) {
    const VARIANT* v = valueOf(parameter);
    if (!v || !(V_VT(v) & VT_ARRAY)) return {};
    SAFEARRAY* array = (V_VT(v) & VT_BYREF) ? (V_ARRAYREF(v) ? *V_ARRAYREF(v) : nullptr) : V_ARRAY(v);
    if (!array || ::SafeArrayGetDim(array) != 1) return {};
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(array, 1, &low);
    ::SafeArrayGetUBound(array, 1, &high);
    const UINT elementSize = ::SafeArrayGetElemsize(array);
    if (high < low || elementSize == 0) return {};
    const std::size_t size = static_cast<std::size_t>(high - low + 1) * elementSize;
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, &data)) || !data) return {};
    std::string out(static_cast<const char*>(data), size);
    ::SafeArrayUnaccessData(array);
    return out;
}

// Parameter i counted from the first as the event declares them (the control passes them last
// first); null when missing.
const VARIANT* parameterAt(const DISPPARAMS& parameters, UINT i) {
    if (i >= parameters.cArgs || !parameters.rgvarg) return nullptr;
    return &parameters.rgvarg[parameters.cArgs - 1 - i];
}

long integerOf(const VARIANT* parameter) {
    const VARIANT* v = valueOf(parameter);
    if (!v) return 0;
    switch (V_VT(v)) {
        case VT_I4: return V_I4(v);
        case VT_I2: return V_I2(v);
        case VT_BOOL: return V_BOOL(v) ? 1 : 0;
        case VT_I4 | VT_BYREF: return V_I4REF(v) ? *V_I4REF(v) : 0;
        case VT_BOOL | VT_BYREF: return V_BOOLREF(v) && *V_BOOLREF(v) ? 1 : 0;
        default: return 0;
    }
}

IDispatch* dispatchOf(const VARIANT* parameter) {
    const VARIANT* v = valueOf(parameter);
    if (!v) return nullptr;
    if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
    if (V_VT(v) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(v)) return *V_DISPATCHREF(v);
    return nullptr;
}

}  // namespace

long BrowserSite::liveSites_ = 0;

BrowserSite::BrowserSite(HWND parent, const RECT& area, BrowserEvents* events)
    : parent_(parent), area_(area), events_(events) {
    ++liveSites_;
}

BrowserSite::~BrowserSite() {
    releaseControl();
    --liveSites_;
}

// 1. The control, asked for its OLE object; this site becomes its client site.
// 2. Activated in place: its window is made as a child of the parent, over area_.
// 3. Its automation interface, and its events through its connection point.
bool BrowserSite::createControl() {
    if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  control_.receiveUntyped()))) {
        shutDown();
        return false;
    }
    bool ready = SUCCEEDED(control_->SetClientSite(static_cast<IOleClientSite*>(this))) &&
                 SUCCEEDED(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this),
                                            0, parent_, &area_)) &&
                 SUCCEEDED(control_->QueryInterface(IID_IWebBrowser2, browser_.receiveUntyped()));
    if (ready) {
        win32::ComReference<IConnectionPointContainer> container;
        ready = SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer, container.receiveUntyped())) &&
                SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, eventSource_.receive())) &&
                SUCCEEDED(eventSource_->Advise(static_cast<IDispatch*>(this), &eventCookie_));
    }
    if (!ready) shutDown();
    return ready;
}

void BrowserSite::shutDown() {
    events_ = nullptr;
    if (eventsRunning_ > 0) {
        shutDownWaiting_ = true;
        return;
    }
    releaseControl();
}

// Events first (no more calls into the site), then the control's in-place window, the control
// itself and its hold on the site; last the engine's own references.
void BrowserSite::releaseControl() {
    shutDownWaiting_ = false;
    if (eventSource_) {
        if (eventCookie_) eventSource_->Unadvise(eventCookie_);
        eventCookie_ = 0;
        eventSource_.reset();
    }
    if (control_) {
        win32::ComReference<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(control_->QueryInterface(IID_IOleInPlaceObject, inPlace.receiveUntyped())))
            inPlace->InPlaceDeactivate();
        inPlace.reset();
        control_->Close(OLECLOSE_NOSAVE);
        control_->SetClientSite(nullptr);
    }
    browser_.reset();
    control_.reset();
}

void BrowserSite::place(const RECT& area) {
    area_ = area;
    if (!control_) return;
    win32::ComReference<IOleInPlaceObject> inPlace;
    if (FAILED(control_->QueryInterface(IID_IOleInPlaceObject, inPlace.receiveUntyped()))) return;
    inPlace->SetObjectRects(&area_, &area_);
    HWND window = nullptr;
    if (SUCCEEDED(inPlace->GetWindow(&window)) && window && !::IsWindowVisible(window))
        ::ShowWindow(window, SW_SHOWNA);
}

namespace {
std::vector<BrowserSite*> sitesWaitingForRelease;  // each holds a reference of the list
UINT_PTR releaseTimer = 0;
}  // namespace

void BrowserSite::releaseControlLater() {
    shutDownWaiting_ = false;
    AddRef();
    try {
        sitesWaitingForRelease.push_back(this);
    } catch (const std::bad_alloc&) {
        releaseControl();
        Release();
        return;
    }
    if (!releaseTimer) releaseTimer = ::SetTimer(nullptr, 0, 0, &BrowserSite::releaseWaitingControls);
    // Without a timer there is no later: give the control back now.
    if (!releaseTimer) releaseWaitingControls(nullptr, 0, 0, 0);
}

void CALLBACK BrowserSite::releaseWaitingControls(HWND, UINT, UINT_PTR, DWORD) {
    if (releaseTimer) ::KillTimer(nullptr, releaseTimer);
    releaseTimer = 0;
    std::vector<BrowserSite*> waiting;
    waiting.swap(sitesWaitingForRelease);
    for (BrowserSite* site : waiting) {
        site->releaseControl();
        site->Release();
    }
}

bool BrowserSite::isControl(IDispatch* dispatch) const {
    if (!dispatch || !control_) return false;
    win32::ComReference<IUnknown> mine, theirs;
    if (FAILED(control_->QueryInterface(IID_IUnknown, mine.receiveUntyped())) ||
        FAILED(dispatch->QueryInterface(IID_IUnknown, theirs.receiveUntyped())))
        return false;
    return mine.get() == theirs.get();
}

// ---- IUnknown ----------------------------------------------------------------------------------

HRESULT BrowserSite::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(id, IID_IOleWindow) || IsEqualIID(id, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(id, IID_IOleInPlaceUIWindow) || IsEqualIID(id, IID_IOleInPlaceFrame))
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, DIID_DWebBrowserEvents2))
        *object = static_cast<IDispatch*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG BrowserSite::AddRef() { return ++references_; }

ULONG BrowserSite::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// ---- IOleClientSite, IOleInPlaceSite -----------------------------------------------------------

HRESULT BrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT BrowserSite::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT BrowserSite::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = parent_;
    return S_OK;
}

HRESULT BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                      LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frame) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    if (document) *document = nullptr;
    if (position) *position = area_;
    if (clip) *clip = area_;
    if (info) {
        info->fMDIApp = FALSE;
        info->hwndFrame = parent_;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}

// ---- Events ------------------------------------------------------------------------------------

HRESULT BrowserSite::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT BrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                            UINT*) {
    if (result) ::VariantInit(result);
    if (!parameters) return S_OK;
    // The window's handler may close the window, which shuts the site down meanwhile: the site
    // and the control stay until this event has returned.
    AddRef();
    ++eventsRunning_;
    handleEvent(id, *parameters);
    --eventsRunning_;
    if (eventsRunning_ == 0 && shutDownWaiting_) releaseControlLater();
    Release();
    return S_OK;
}

// BeforeNavigate2(dispatch, URL, flags, target frame, post data, headers, cancel);
// NavigateComplete2(dispatch, URL); DocumentComplete(dispatch, URL);
// CommandStateChange(command, enable). Other events are not wanted.
void BrowserSite::handleEvent(DISPID id, const DISPPARAMS& parameters) {
    if (!events_) return;
    switch (id) {
        case DISPID_BEFORENAVIGATE2: {
            const bool cancel = events_->browserBeforeNavigate(textOf(parameterAt(parameters, 1)),
                                                               textOf(parameterAt(parameters, 5)),
                                                               bytesOf(parameterAt(parameters, 4)));
            const VARIANT* cancelFlag = parameterAt(parameters, 6);
            if (cancelFlag && V_VT(cancelFlag) == (VT_BOOL | VT_BYREF) && V_BOOLREF(cancelFlag))
                *V_BOOLREF(cancelFlag) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
        case DISPID_NAVIGATECOMPLETE2:
            events_->browserNavigateComplete(textOf(parameterAt(parameters, 1)));
            break;
        case DISPID_DOCUMENTCOMPLETE:
            events_->browserDocumentComplete(isControl(dispatchOf(parameterAt(parameters, 0))));
            break;
        case DISPID_COMMANDSTATECHANGE: {
            const long command = integerOf(parameterAt(parameters, 0));
            const bool enabled = integerOf(parameterAt(parameters, 1)) != 0;
            if (command == CSC_NAVIGATEBACK) events_->browserHistoryState(true, enabled);
            else if (command == CSC_NAVIGATEFORWARD) events_->browserHistoryState(false, enabled);
            break;
        }
        default: break;
    }
}

}  // namespace kestrun
