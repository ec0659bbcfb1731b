// Storage of the pin stack (variable_pins.h).
#include "variable_pins.h"

#include <cstdlib>

namespace kestrun {

VariablePins::~VariablePins() { std::free(items); }

bool VariablePins::pin(const Variable* v) {
    if (!v) return true;
    if (count == capacity) {
        // Room starts at 64 pins and doubles each time it fills: 64, 128, 256.
        const std::size_t grown = capacity ? capacity * 2 : 64;
        auto* bigger = static_cast<const Variable**>(std::realloc(items, grown * sizeof *items));
        // A failed realloc keeps the old block, so every earlier pin stays intact.
        if (!bigger) return false;
        items = bigger;
        capacity = grown;
    }
    items[count++] = v;
    return true;
}

}  // namespace kestrun
