// CKestrunDlg: base units, controls, showing, and the dialog procedure.
#include "kestrun_dlg.h"

#include <utility>

#include "color_control.h"
#include "control_kinds.h"
#include "gdi_handles.h"
#include "kestrun.h"
#include "kestrun_wnd.h"

namespace kestrun {

namespace {

std::uint32_t wordOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

constexpr std::uint32_t kStartHidden = 0x80000;

}  // namespace

CKestrunDlg::CKestrunDlg(Kestrun* interpreter, const char* handler, win32::WindowObject* parent)
    : handlerName(handler ? handler : ""), interpreter(interpreter), parentWindow(parent) {
    measureBaseUnits();
}

CKestrunDlg::~CKestrunDlg() {
    // No more events; the window goes before the control objects attached to its items.
    interpreter = nullptr;
    destroyWindow();
    win32::releaseChildren(controls);
}

void CKestrunDlg::destroyWindow() {
    if (modalRunning_ && hwnd()) {
        // A modal dialog ends through its loop, which then lets the window go.
        ::EndDialog(hwnd(), 0);
        return;
    }
    WindowObject::destroyWindow();
    templateBuilder.release();
}

// The dialog manager measures a template's font by the average width of the 52 letters and the
// character height; measuring the same font the same way makes a control placed in dialog units
// come out at the pixel size the program gave.
void CKestrunDlg::measureBaseUnits() {
    win32::WindowDC screen(nullptr);
    win32::MemoryDC dc(screen.get());
    if (!dc.get()) return;
    const int pixels = ::MulDiv(kDialogFontPoints, ::GetDeviceCaps(dc.get(), LOGPIXELSY), 72);
    win32::OwnedFont font(::CreateFontA(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                                        kDialogFontFace));
    win32::Selection selected(dc.get(), font.get());
    TEXTMETRICA metrics{};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    if (!::GetTextMetricsA(dc.get(), &metrics) ||
        !::GetTextExtentPoint32A(dc.get(), kLetters, sizeof kLetters - 1, &letters))
        return;
    const int width = (letters.cx / 26 + 1) / 2;
    if (width > 0 && metrics.tmHeight > 0) {
        baseUnitX = width;
        baseUnitY = metrics.tmHeight;
    }
}

std::int32_t CKestrunDlg::unitsAcross(double pixels) const {
    const double units = pixels * 4 / baseUnitX;
    return units > 2e9 ? 2000000000 : units < -2e9 ? -2000000000 : static_cast<std::int32_t>(units);
}

std::int32_t CKestrunDlg::unitsDown(double pixels) const {
    const double units = pixels * 8 / baseUnitY;
    return units > 2e9 ? 2000000000 : units < -2e9 ? -2000000000 : static_cast<std::int32_t>(units);
}

// 1. Child and visible, unless bit 0x80000 asks for a hidden control.
// 2. The type's class name and extra style; its coloured object keeps the platform id.
// 3. The template item.
bool CKestrunDlg::addControl(std::uint32_t type, const char* title, std::uint32_t style, const RECT& rect, int id) {
    style |= WS_CHILD | WS_VISIBLE;
    if (style & kStartHidden) style &= ~(kStartHidden | WS_VISIBLE);
    const ControlKind* kind = controlKindOf(type);
    if (kind) style |= kind->dialogStyle;
    std::unique_ptr<CColorControl> object = makeColorControl(type);
    if (object) object->controlId = id;
    if (!templateBuilder.addItem(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                 static_cast<std::uint16_t>(id), style, kind ? kind->dialogClass : "", title, 0,
                                 nullptr, 0))
        return false;
    if (object) controls.push_back(std::move(object));
    return true;
}

void CKestrunDlg::addControlObject(std::unique_ptr<win32::WindowObject> control) {
    if (control) controls.push_back(std::move(control));
}

std::intptr_t CKestrunDlg::showModal(HWND owner) {
    const std::uint8_t* block = templateBuilder.build();
    if (!block) return -1;
    // A dialog once shown modelessly is modal now: closing it ends its loop.
    isModeless = false;
    modalRunning_ = true;
    const std::intptr_t result = runModalAttached(reinterpret_cast<const DLGTEMPLATE*>(block), owner);
    modalRunning_ = false;
    templateBuilder.release();
    return result;
}

bool CKestrunDlg::showModeless(HWND parent) {
    const std::uint8_t* block = templateBuilder.build();
    if (!block) return false;
    // Modeless from its first message on: OK, Cancel and closing in its handler act as such.
    isModeless = true;
    if (!createDialogAttached(reinterpret_cast<const DLGTEMPLATE*>(block), parent)) {
        templateBuilder.release();
        return false;
    }
    UseGuard inUse(this);
    ::ShowWindow(hwnd(), SW_SHOW);
    return hwnd() != nullptr;
}

void CKestrunDlg::endModal(std::intptr_t value) {
    if (hwnd()) ::EndDialog(hwnd(), value);
}

void CKestrunDlg::attachControls() {
    for (auto& control : controls) {
        auto* coloured = dynamic_cast<CColorControl*>(control.get());
        if (!coloured || coloured->controlId == 0) continue;
        if (HWND item = ::GetDlgItem(hwnd(), coloured->controlId)) coloured->attachTo(item);
    }
}

void CKestrunDlg::onOk() {
    if (!isModeless) ::EndDialog(hwnd(), IDOK);
}

void CKestrunDlg::onCancel() {
    if (!isModeless) {
        ::EndDialog(hwnd(), IDCANCEL);
        return;
    }
    // A modeless dialog stays: the program hears a close request and decides.
    deliver(kCloseRequestMessage, 0, 0);
}

bool CKestrunDlg::ownProcessing(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            attachControls();
            result = TRUE;  // the dialog manager gives the focus
            return true;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) onOk();
            else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) onCancel();
            else return false;
            result = TRUE;
            return true;
        case WM_DRAWITEM: {
            LRESULT answer = 0;
            if (!reflectToControl(message, wParam, lParam, answer)) return false;
            ::SetWindowLongPtrA(hwnd(), DWLP_MSGRESULT, answer);
            result = TRUE;
            return true;
        }
        case WM_NCDESTROY:
            // The window is gone, however it went: a later showing builds the template again.
            if (!modalRunning_) templateBuilder.release();
            return false;
        default:
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
                LRESULT brush = 0;
                if (!reflectToControl(message, wParam, lParam, brush)) return false;
                result = static_cast<INT_PTR>(brush);  // colour requests answer with the brush itself
                return true;
            }
            return false;
    }
}

void CKestrunDlg::deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!interpreter) return;
    EventRecord record{message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam), 0, 0};
    interpreter->dispatchEvent(this, &record);
}

// 1. The dialog's own processing (controls attached at initialisation, their colour and drawing
//    requests answered, OK and Cancel).
// 2. The program sees every message: sizing as 0x8009 (wParam 0, lParam the dialog), a control's
//    WM_COMMAND as 0x8004.
// 3. The dialog manager gets the value of step 1; what step 1 left goes to its default processing.
INT_PTR CKestrunDlg::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A request of a toolbar's tooltip passed on to the dialog is the toolbar's to answer.
    LRESULT tooltipAnswer = 0;
    if (answerToolbarTooltip(hwnd(), message, lParam, tooltipAnswer)) {
        ::SetWindowLongPtrA(hwnd(), DWLP_MSGRESULT, tooltipAnswer);
        return TRUE;
    }
    INT_PTR result = FALSE;
    const bool handled = ownProcessing(message, wParam, lParam, result);
    if (interpreter) {
        UINT event = message;
        WPARAM eventWParam = wParam;
        LPARAM eventLParam = lParam;
        if (message == WM_SIZE || message == WM_SIZING) {
            event = kSizeEventMessage;
            eventWParam = 0;
            eventLParam = static_cast<LPARAM>(wordOf(this));
        } else if (message == WM_COMMAND && lParam != 0) {
            event = kControlEventMessage;
        }
        deliver(event, eventWParam, eventLParam);
    }
    return handled ? result : FALSE;
}

}  // namespace kestrun
