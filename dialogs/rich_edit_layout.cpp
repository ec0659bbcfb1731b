// Margins, formatting rectangle and line wrapping of rich-edit boxes.
#include <windows.h>
#include <richedit.h>

#include "gdi_handles.h"
#include "rich_edit_parts.h"
#include "text_control_support.h"

namespace kestrun {

Statement* setMargins(Kestrun& k, Statement* st, HWND control) {
    std::int32_t left = 0, right = 0;
    if (!subInt(k, st, 3, left) || !subInt(k, st, 4, right)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    const LPARAM widths = MAKELPARAM(left & 0xFFFF, right & 0xFFFF);
    ControlInUse use(control);
    use.send(EM_SETMARGINS, EC_LEFTMARGIN, widths);
    use.send(EM_SETMARGINS, EC_RIGHTMARGIN, widths);
    return st;
}

Statement* setFormattingSize(Kestrun& k, Statement* st, HWND control) {
    std::int32_t width = 0, height = 0;
    if (!subInt(k, st, 3, width) || !subInt(k, st, 4, height)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    RECT area{0, 0, 0, 0};
    use.send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    area.right = area.left + width;
    area.bottom = area.top + height;
    use.send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return st;
}

Statement* setLineWrapping(Kestrun& k, Statement* st, HWND control) {
    std::int32_t width = 0;
    if (!subInt(k, st, 3, width)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    if (width == 0 || width == 1) {
        use.send(EM_SETTARGETDEVICE, 0, width);
        return st;
    }
    // A line width in twips is measured on a device: the parent window's.
    win32::WindowDC device(::GetParent(control));
    if (device.get()) use.send(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(device.get()), width);
    return st;
}

}  // namespace kestrun
