// CKestrunDlg: one dialog a program made. It holds the dialog's template (filled when the program
// creates the dialog and adds controls) and one coloured control object a control, and makes the
// real dialog window from the template at each showing, modal or modeless. Every message of the
// dialog reaches the program's handler subroutine after the dialog's own processing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "window_object.h"

namespace kestrun {

class Kestrun;

// The style every dialog gets besides the program's (WS_POPUP, DS_MODALFRAME), and the font its
// template names.
constexpr std::uint32_t kDialogBaseStyle = 0x80000080u;
constexpr std::uint16_t kDialogFontPoints = 8;
constexpr char kDialogFontFace[] = "MS Sans Serif";

class CKestrunDlg : public win32::WindowObject {
public:
    // A dialog of interpreter whose events go to the subroutine handler; parent is the program's
    // window the dialog belongs to, or null. Measures the dialog units of the template's font.
    CKestrunDlg(Kestrun* interpreter, const char* handler, win32::WindowObject* parent);
    ~CKestrunDlg() override;

    bool isDialog() const override { return true; }
    const char* eventHandlerName() const override { return handlerName.c_str(); }
    void destroyWindow() override;

    // Pixels to dialog units of this dialog's font (truncated toward zero).
    std::int32_t unitsAcross(double pixels) const;
    std::int32_t unitsDown(double pixels) const;

    // Adds one control of a ControlType to the template (rect in dialog units, id the platform
    // id) with its coloured control object, attached to the item at each showing. Style bit
    // 0x80000 asks for a control that starts hidden. A type without a control class adds an item
    // with an empty class name and no object. False when the template refuses the item.
    bool addControl(std::uint32_t type, const char* title, std::uint32_t style, const RECT& rect, int id);
    // Takes ownership of a control made elsewhere (toolbars), deleted with the dialog.
    void addControlObject(std::unique_ptr<win32::WindowObject> control);

    // Runs the dialog modally (owned by owner) until it is ended; its end value, or -1 when the
    // template cannot be built (one is held by a modeless showing that was not closed).
    std::intptr_t showModal(HWND owner);
    // Makes and shows the dialog modelessly as a window of parent. False when no window was made
    // (a modeless dialog still on screen keeps its window).
    bool showModeless(HWND parent);
    // Ends the modal loop with value.
    void endModal(std::intptr_t value);

    bool isModalRunning() const { return modalRunning_; }

    // ---- State (read and set by the statements) ----
    dialogs::CDlgTempl templateBuilder;
    std::string handlerName;
    Kestrun* interpreter;
    int baseUnitX = 1;
    int baseUnitY = 1;
    std::vector<std::unique_ptr<win32::WindowObject>> controls;
    bool isModeless = false;
    win32::WindowObject* parentWindow;  // may be gone: check with the interpreter before use

protected:
    INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Measures the base units of the template's font as the dialog manager does.
    void measureBaseUnits();
    // Attaches every coloured control object to the dialog item of its id, when there is one.
    void attachControls();
    // The dialog's own processing: initialisation, the controls' colours and drawing, OK and
    // Cancel. True with the dialog procedure's value in result when it handled the message.
    bool ownProcessing(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    void onOk();
    void onCancel();
    // Offers an event to the program.
    void deliver(UINT message, WPARAM wParam, LPARAM lParam);

    bool modalRunning_ = false;
};

}  // namespace kestrun
