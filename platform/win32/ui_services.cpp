/*
 * Keeps one process-wide record of whether the user-interface services have started and which
 * window classes were asked for before they did. addWindowClass builds the class name and either
 * queues the request or, once services run, registers it at once. ensureStarted starts OLE, loads
 * the rich edit library, sets up the common control classes, then registers and empties the queue.
 * shutDown undoes only OLE.
 */
#include "ui_services.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "window_object.h"

namespace kestrun::win32 {

namespace {

// A class of the program's windows, asked for before the services started.
struct WindowClassRequest {
    HINSTANCE instance;
    UINT style;
    // A stock object number when stockBrush is true, else used directly as the background brush
    // value.
    int brush;
    bool stockBrush;
    char name[64];
};

struct UiServicesState {
    bool started = false;
    bool oleReady = false;      // OleInitialize answered S_OK: OleUninitialize at the end
    HMODULE richEdit = nullptr;  // kept loaded for the life of the process
    std::vector<WindowClassRequest> pendingClasses;
};

UiServicesState& state() {
    static UiServicesState services;
    return services;
}

// Registers one class of the program's windows, unless the process has it already.
void registerWindowClass(const WindowClassRequest& request) {
    WNDCLASSA existing;
    // A class of this name already held by this instance is left as it is; the result of
    // RegisterClassA is not checked.
    if (::GetClassInfoA(request.instance, request.name, &existing)) return;
    WNDCLASSA wc = {};
    wc.style = request.style;
    wc.lpfnWndProc = WindowObject::procedure;
    wc.hInstance = request.instance;
    wc.hIcon = ::LoadIconA(request.instance, MAKEINTRESOURCEA(101));
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = request.stockBrush ? static_cast<HBRUSH>(::GetStockObject(request.brush))
                                          : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(request.brush));
    wc.lpszClassName = request.name;
    ::RegisterClassA(&wc);
}

}  // namespace

void UiServices::ensureStarted() {
    UiServicesState& services = state();
    if (services.started) return;
    // Set before any service starts, so a failed service is not retried by later calls.
    services.started = true;
    services.oleReady = ::OleInitialize(nullptr) == S_OK;
    services.richEdit = ::LoadLibraryA("RICHED32.DLL");
    // The list view, status bar and tool bar classes of the program's controls.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&classes);
    for (const WindowClassRequest& request : services.pendingClasses) registerWindowClass(request);
    services.pendingClasses.clear();
}

bool UiServices::addWindowClass(HINSTANCE instance, UINT style, int brush, bool stockBrush, const char* kind,
                                TextBuffer& name) {
    WindowClassRequest request{instance, style, brush, stockBrush, {}};
    // For example kind "main" with style 0x3 gives "Kestrun:main:3"; a name needing 64 or more
    // characters is truncated, so the check below returns false with nothing queued or registered.
    const int length = std::snprintf(request.name, sizeof request.name, "Kestrun:%s:%x", kind, style);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof request.name) return false;
    UiServicesState& services = state();
    if (services.started) {
        registerWindowClass(request);
    } else {
        bool asked = false;
        // Keeps the queue free of duplicates by instance and name, since registration skips
        // existing classes anyway.
        for (const WindowClassRequest& pending : services.pendingClasses)
            asked = asked || (pending.instance == instance && std::strcmp(pending.name, request.name) == 0);
        if (!asked) services.pendingClasses.push_back(request);
    }
    return name.assign(request.name);
}

void UiServices::shutDown() {
    UiServicesState& services = state();
    if (services.oleReady) ::OleUninitialize();
    // Cleared so a second shutDown does not uninitialise OLE again; started stays true, so
    // ensureStarted never restarts the services.
    services.oleReady = false;
}

}  // namespace kestrun::win32
