// The control types a program names in its control descriptions: the letters that select them
// and, for dialogs, the window class of their template item and the style added to it.
#pragma once
#include <cstdint>

namespace kestrun {

struct ControlKind {
    std::uint32_t type;          // ControlType
    const char* dialogClass;     // class name of the template item
    std::uint32_t dialogStyle;   // style a dialog adds to the program's
};

// The kind of a ControlType, or null for a value that is none.
const ControlKind* controlKindOf(std::uint32_t type);

}  // namespace kestrun
