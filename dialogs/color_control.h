// The coloured controls: every control a program makes, in a window or in a dialog, is one of
// these objects. Each holds a text colour, a background colour with its brush, an optional font
// and its control id, and sees its window's messages first (the window is a control of a system
// class that the object subclasses). Its parent hands it the colour requests and owner-draw
// requests of its window (reflectToControl).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi_handles.h"
#include "window_object.h"

namespace kestrun {

// Control types, as programs and the control descriptions name them.
enum ControlType : std::uint32_t {
    kPushButton = 1,
    kCheckBox = 2,
    kRadioButton = 4,
    kEditBox = 8,
    kListBox = 16,
    kScrollBar = 32,
    kComboBox = 64,
    kStaticText = 128,
    kListView = 256,
    kStatusBar = 512,
    kRichEdit = 1024,
};

class CColorControl : public win32::WindowObject {
public:
    // A control whose background starts as the system colour backColourIndex (GetSysColor; -1
    // leaves the button-face colour and no brush of its own colour), its text as the button-text
    // colour.
    explicit CColorControl(int backColourIndex);

    // Takes window (a control of a system class) as this object's window and applies what the
    // object holds: its font, and what each class does when attached. False when the window could
    // not be taken.
    bool attachTo(HWND window);

    // Stores the background colour and makes its brush.
    virtual void setBackColour(COLORREF colour);
    // Stores the text colour; the caller repaints the control.
    void setTextColour(COLORREF colour) { textColour_ = colour; }
    COLORREF textColour() const { return textColour_; }
    COLORREF backColour() const { return backColour_; }
    // Takes font as the control's font (owned) and hands it to the window when there is one.
    void setFont(HFONT font);

    // Answers a colour request of this control's window (kind: WM_CTLCOLORMSGBOX to
    // WM_CTLCOLORSTATIC minus WM_CTLCOLORMSGBOX): sets dc's colours and gives the brush to paint
    // the background with, or null for the default painting.
    virtual HBRUSH answerColourRequest(HDC dc, UINT kind);
    // Paints an owner-drawn control; false when this control does not draw itself.
    virtual bool drawItem(const DRAWITEMSTRUCT& item) { return false; }

    // The platform id of the dialog item this object is attached to at each showing of its dialog;
    // 0 for controls made in windows.
    int controlId = 0;

protected:
    // What a class does once its object holds the window (its style, images, callbacks).
    virtual void onAttached() {}
    // The full answer: both colours set, the background brush (made again when missing).
    HBRUSH fullAnswer(HDC dc);
    // The simple answer: both colours set, the brush when there is one.
    HBRUSH simpleAnswer(HDC dc);

    COLORREF textColour_;
    COLORREF backColour_;
    win32::OwnedBrush backBrush_;
    win32::OwnedFont font_;
};

// Gives a parent's colour request (WM_CTLCOLOR...) or owner-draw request (WM_DRAWITEM) to the
// coloured control it concerns. True with the answer in result when the control answered; false
// leaves the message to the parent's default processing.
bool reflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Gives a tooltip notification that reached parent (some systems' toolbars pass their tooltips'
// requests and custom drawing on to the toolbar's parent) to the coloured toolbar among parent's
// children whose tooltip sent it. True with the answer in result when that toolbar answered; such a notification
// is the toolbar's, not the parent's.
bool answerToolbarTooltip(HWND parent, UINT message, LPARAM lParam, LRESULT& result);

// The coloured control object for a control type; null for a type without one.
std::unique_ptr<CColorControl> makeColorControl(std::uint32_t type);

// ---- The classes ---------------------------------------------------------------------------------

// Push buttons become owner-drawn and paint with the colours; check boxes and radio buttons
// keep their look; image buttons (BS_BITMAP) show the bitmap their text names.
class CColorButton : public CColorControl {
public:
    CColorButton() : CColorControl(COLOR_BTNFACE) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return fullAnswer(dc); }
    bool drawItem(const DRAWITEMSTRUCT& item) override;

protected:
    void onAttached() override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    win32::OwnedBitmap image_;
};

// Image statics (SS_BITMAP) show the bitmap their text names.
class CColorStatic : public CColorControl {
public:
    CColorStatic() : CColorControl(COLOR_BTNFACE) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return simpleAnswer(dc); }

protected:
    void onAttached() override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    win32::OwnedBitmap image_;
};

class CColorEdit : public CColorControl {
public:
    CColorEdit() : CColorControl(COLOR_WINDOW) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return fullAnswer(dc); }
};

class CColorListBox : public CColorControl {
public:
    CColorListBox() : CColorControl(COLOR_WINDOW) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return fullAnswer(dc); }
};

// Also colours its own edit and list parts.
class CColorComboBox : public CColorControl {
public:
    CColorComboBox() : CColorControl(COLOR_WINDOW) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return fullAnswer(dc); }

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Left to the default painting while its background is the system scroll-bar colour.
class CColorScrollBar : public CColorControl {
public:
    CColorScrollBar() : CColorControl(COLOR_SCROLLBAR) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override;
};

class CColorStatus : public CColorControl {
public:
    CColorStatus() : CColorControl(COLOR_BTNFACE) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return simpleAnswer(dc); }
};

class CColorListView : public CColorControl {
public:
    CColorListView() : CColorControl(COLOR_BTNFACE) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return simpleAnswer(dc); }
};

class RichEditOleCallback;

// Paints its own background (EM_SETBKGNDCOLOR) and can hold embedded objects (its OLE callback).
class CColorRichEdit : public CColorControl {
public:
    CColorRichEdit();
    CColorRichEdit(const CColorRichEdit&) = delete;
    CColorRichEdit& operator=(const CColorRichEdit&) = delete;
    ~CColorRichEdit() override;
    void setBackColour(COLORREF colour) override;
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return nullptr; }

protected:
    void onAttached() override;

private:
    RichEditOleCallback* callback_;  // one reference held
    bool backColourSet_ = false;     // the program chose a background (sent again at each attach)
};

// A toolbar whose buttons carry program ids (+ 2024) and whose tooltips show texts the program
// gave per button. It answers no colour requests.
class CColorToolbar : public CColorControl {
public:
    // Longest tooltip text kept, in characters.
    static constexpr std::size_t kTooltipLength = 79;

    CColorToolbar() : CColorControl(COLOR_BTNFACE) {}
    HBRUSH answerColourRequest(HDC dc, UINT kind) override { return nullptr; }

    // Makes the toolbar window (class ToolbarWindow32, an empty rectangle) as a child of parent
    // with the platform id. False when the platform made none.
    bool create(DWORD style, HWND parent, int id);

    // Replaces every button by count new ones, enabled (and wrapped in a vertical toolbar). With
    // no ids each is a plain button of id 0 and image 0; with ids, 0 is a separator and any other
    // id a button whose image and string index count the buttons so far. False when the toolbar
    // refused a button (the buttons added before stay).
    bool addButtons(const std::int32_t* ids, std::size_t count);

    // The tooltip text of the button with the program's id: replaces the text of an id that has
    // one, else adds it; cut to kTooltipLength. A zero id or missing text is ignored.
    void addTooltip(std::int32_t programId, const char* text);
    // The tooltip text of the button with that platform id, or null.
    const char* tooltipFor(UINT_PTR platformId) const;

    // Answers a notification from the toolbar's tooltips: a request for a button's text gets the
    // text kept for it, the other tooltip notifications and custom drawing are taken as handled.
    // False for any other notification.
    bool answerNotify(const NMHDR& header, LRESULT& result);

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tooltip {
        std::int32_t programId;
        std::string text;
    };

    std::vector<Tooltip> tooltips_;
};

}  // namespace kestrun
