// Whether a handle leads to the null device (NUL; under Wine also /dev/null): text written there
// vanishes and reading it gives end of input at once.
#pragma once
#include <windows.h>

namespace kestrun::win32 {

// True when h is a character-device handle whose device is the null device. False for every other
// handle, including consoles, terminals and other character devices, and whenever the system
// cannot tell the device type.
bool leadsToNullDevice(HANDLE h);

}  // namespace kestrun::win32
