/*
 * Maps each ControlType to the class name and extra style its dialog template item uses, by a
 * linear search of a fixed table. A type not in the table gives null.
 */
#include "control_kinds.h"

#include "color_control.h"

namespace kestrun {

namespace {

constexpr std::uint32_t kBorder = 0x800000;  // WS_BORDER

// The three button types share BUTTON; their style bits come from the description's letters.
constexpr ControlKind kKinds[] = {
    {kPushButton, "BUTTON", 0},
    {kCheckBox, "BUTTON", 0},
    {kRadioButton, "BUTTON", 0},
    {kEditBox, "EDIT", kBorder},
    {kListBox, "LISTBOX", kBorder | 0x140},    // LBS_HASSTRINGS, LBS_NOINTEGRALHEIGHT
    {kScrollBar, "SCROLLBAR", 0},
    {kComboBox, "COMBOBOX", kBorder | 0x600},  // CBS_HASSTRINGS, CBS_NOINTEGRALHEIGHT
    {kStaticText, "STATIC", 0},
    {kListView, "SysListView32", kBorder},
    {kStatusBar, "msctls_statusbar32", 0},
    {kRichEdit, "RichEdit", 0},
};

}  // namespace

const ControlKind* controlKindOf(std::uint32_t type) {
    for (const ControlKind& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace kestrun
