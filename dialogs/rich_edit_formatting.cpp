// Character and paragraph formatting of rich-edit boxes.
#include <windows.h>
#include <richedit.h>

#include <cstring>
#include <string>

#include "rich_edit_parts.h"
#include "text_control_support.h"

namespace kestrun {

namespace {

// The engine's font style flags.
constexpr std::int32_t kStyleItalic = 0x1;
constexpr std::int32_t kStyleUnderline = 0x10;
constexpr std::int32_t kStyleStrikeOut = 0x20;

// Sends a character format to the selection or as the default.
void applyCharacterFormat(HWND control, CHARFORMATA& format, bool selection) {
    ControlInUse use(control);
    use.send(EM_SETCHARFORMAT, selection ? SCF_SELECTION : SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

static_assert(sizeof(CHARFORMATA) == 60, "the character format record the control expects");
static_assert(sizeof(PARAFORMAT) == 156, "the paragraph format record the control expects");

CHARFORMATA emptyCharacterFormat() {
    CHARFORMATA format;
    std::memset(&format, 0, sizeof format);
    format.cbSize = sizeof format;
    return format;
}

}  // namespace

Statement* setCharacterFormat(Kestrun& k, Statement* st, HWND control, bool selection) {
    std::string face;
    std::int32_t points = 0, bold = 0, style = 0;
    if (!subText(k, st, 3, face) || !subInt(k, st, 4, points) || !subInt(k, st, 5, bold) || !subInt(k, st, 6, style))
        return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    CHARFORMATA format = emptyCharacterFormat();
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_SIZE;
    format.yHeight = points * 20;
    if (bold != 0) format.dwEffects |= CFE_BOLD;
    if (style & kStyleItalic) format.dwEffects |= CFE_ITALIC;
    if (style & kStyleUnderline) format.dwEffects |= CFE_UNDERLINE;
    if (style & kStyleStrikeOut) format.dwEffects |= CFE_STRIKEOUT;
    format.bCharSet = static_cast<BYTE>((style >> 16) & 0xFF);
    // A longer face name is cut to what the record holds.
    const std::size_t faceLength = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
    std::memcpy(format.szFaceName, face.data(), faceLength);
    format.szFaceName[faceLength] = '\0';
    applyCharacterFormat(control, format, selection);
    return st;
}

Statement* setTextColour(Kestrun& k, Statement* st, HWND control, bool selection) {
    std::int32_t colour = 0;
    if (!subInt(k, st, 3, colour)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    CHARFORMATA format = emptyCharacterFormat();
    format.dwMask = CFM_COLOR;
    format.dwEffects = 0;  // not the automatic colour
    format.crTextColor = static_cast<COLORREF>(colour);
    applyCharacterFormat(control, format, selection);
    return st;
}

Statement* setBaselineOffset(Kestrun& k, Statement* st, HWND control) {
    std::int32_t offset = 0;
    if (!subInt(k, st, 3, offset)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    CHARFORMATA format = emptyCharacterFormat();
    format.dwMask = CFM_OFFSET;
    format.yOffset = offset;
    applyCharacterFormat(control, format, true);
    return st;
}

Statement* setParagraphAlignment(Kestrun& k, Statement* st, HWND control) {
    std::int32_t alignment = 0;
    if (!subInt(k, st, 3, alignment)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    PARAFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = static_cast<WORD>(alignment & 0xFFFF);
    ControlInUse use(control);
    use.send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    return st;
}

}  // namespace kestrun
