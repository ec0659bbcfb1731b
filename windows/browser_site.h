// The container side of a hosted browser control: the one object the control talks back to. It
// is the control's client site, its in-place site and frame, and the sink of its automation
// events (DWebBrowserEvents2 through the control's connection point), which it hands to the
// hosting window as BrowserEvents calls.
//
// The site also holds the engine's references to the control. Shutting down gives them back
// after breaking the control's references to the site (events unadvised, in-place object
// deactivated, control closed, client site cleared), so neither keeps the other alive. A shutdown
// asked for while the control is delivering an event to the site (a program's handler closes the
// window) waits until that event returns: the control never loses its last reference while it
// is still on the stack: the control is given back at the thread's next message pass.
#pragma once
#include <windows.h>

#include <exdisp.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>

#include "browser_events.h"
#include "com_handles.h"

namespace kestrun {

class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
public:
    // A site for a control placed in parent's area (client coordinates), reporting to events.
    // The new site holds one reference, the caller's.
    BrowserSite(HWND parent, const RECT& area, BrowserEvents* events);

    // Creates the browser control, activates it in place as a child of the parent and connects
    // its events. False when the platform has no browser control or it refuses; the site is then
    // shut down.
    bool createControl();
    // Stops reporting events and gives the control back (see above). Calls after it do nothing.
    void shutDown();

    // The control's automation interface; null before creation and after shutdown.
    IWebBrowser2* browser() const { return browser_.get(); }
    // Places the control over area (client coordinates of the parent) and shows it.
    void place(const RECT& area);

    // Site objects alive in the process (each is deleted when its last reference goes).
    static long liveSites() { return liveSites_; }
    // References to this site that its users hold.
    ULONG references() const { return references_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow (of both the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool space, menus or accelerators of our own.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    // IDispatch: the control's events (DWebBrowserEvents2); nothing else is exposed.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

private:
    ~BrowserSite();
    // One event of the control, handed to the window.
    void handleEvent(DISPID id, const DISPPARAMS& parameters);
    // Gives the control back now (shutDown's work).
    void releaseControl();
    // Gives the control back at the thread's next message pass (a thread timer): the control
    // that called the site is off the stack by then.
    void releaseControlLater();
    static void CALLBACK releaseWaitingControls(HWND, UINT, UINT_PTR timer, DWORD);
    // True when dispatch is the control itself (its top-level document), not a frame.
    bool isControl(IDispatch* dispatch) const;

    static long liveSites_;
    ULONG references_ = 1;
    HWND parent_;
    RECT area_;
    BrowserEvents* events_;
    int eventsRunning_ = 0;        // events of the control now being handled (they may nest)
    bool shutDownWaiting_ = false;  // a shutdown waits for the running events to return
    win32::ComReference<IOleObject> control_;
    win32::ComReference<IWebBrowser2> browser_;
    win32::ComReference<IConnectionPoint> eventSource_;
    DWORD eventCookie_ = 0;
};

}  // namespace kestrun
