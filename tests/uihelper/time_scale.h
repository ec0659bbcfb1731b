// How much longer than on a fast host the helper waits: on a slow (emulated) host every deadline,
// pause and answer time is stretched by the factor KESTRUN_TIME_SCALE gives (1 when unset).
#pragma once
#include <windows.h>

namespace uihelper {

// The factor from KESTRUN_TIME_SCALE: a whole number from 1 to 999; anything else counts as 1.
DWORD timeScale();

// ms stretched by the time scale, saturating below INFINITE.
DWORD scaledMs(DWORD ms);

// How long a window may take to answer one message before it counts as hung.
inline DWORD answerTimeoutMs() { return scaledMs(2000); }

}  // namespace uihelper
