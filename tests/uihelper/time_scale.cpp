/*
 * Reads the time-scale factor once from the environment and stretches waits by it, capping the
 * result below INFINITE.
 */
#include "time_scale.h"

#include <cstdlib>

namespace uihelper {

DWORD timeScale() {
    // Computed on first call and cached; a value of 8 or more characters does not fit the buffer
    // and counts as 1.
    static const DWORD scale = [] {
        char text[8] = {};
        const DWORD length = GetEnvironmentVariableA("KESTRUN_TIME_SCALE", text, sizeof text);
        if (length == 0 || length >= sizeof text) return DWORD{1};
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return (*end == '\0' && value >= 1 && value <= 999) ? static_cast<DWORD>(value) : DWORD{1};
    }();
    return scale;
}

DWORD scaledMs(DWORD ms) {
    const unsigned long long stretched = static_cast<unsigned long long>(ms) * timeScale();
    // For example, 30000 ms at scale 999 gives 29970000, far below the cap.
    return stretched >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(stretched);
}

}  // namespace uihelper
