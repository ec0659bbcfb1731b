// How much longer than on a fast host a test may wait: KESTRUN_TIME_SCALE (a whole number from 1
// to 999, 1 when unset) stretches every deadline and pause on slow, emulated hosts.
#pragma once
#include <cstdlib>

namespace kestrun::test {

inline int timeScale() {
    static const int scale = [] {
        const char* text = std::getenv("KESTRUN_TIME_SCALE");
        if (!text) return 1;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return (*end == '\0' && value >= 1 && value <= 999) ? static_cast<int>(value) : 1;
    }();
    return scale;
}

// ms stretched by the time scale.
inline long scaled(long ms) { return ms * timeScale(); }

}  // namespace kestrun::test
