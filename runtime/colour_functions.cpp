// Colours as programs write them: 32-bit values 0x00BBGGRR.
#include <cstdint>

#include "kestrun.h"
#include "results.h"

namespace kestrun {

// RGB(red, green, blue): red | green << 8 | blue << 16 in SYSTEM_INT0, each part taken modulo
// 256; 56 for another count, the fetch's error for a part that is not a number.
Statement* Kestrun::CmdRgb(Statement* st) {
    if (!checkArgCount(*this, st, 3, 3, 56)) return nullptr;
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        ArgValue part;
        if (!getArg(part, st, i, WantAnyNumber)) return nullptr;
        colour |= (static_cast<std::uint32_t>(part.intValue) & 0xFFu) << (8 * i);
    }
    return setIntResult(*this, st, static_cast<std::int32_t>(colour));
}

}  // namespace kestrun
