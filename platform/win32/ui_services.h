// The process's user-interface services, started on first use instead of at start-up: OLE (a
// single-threaded apartment on the interpreter's thread), the rich edit library, the common
// control classes the program's controls use, and the two window classes of the program's windows.
//
// A program that never opens a window, a dialog or a common dialog, loads no picture and calls no
// outside library then starts and ends without any of them; with the window libraries bound on
// first call (the engine delay-loads them) it starts like a plain program. Everything else sees
// the services started before it: each path that makes a window, dialog or control, shows a
// common dialog, loads a picture through OLE, starts a shell program or hands control to a
// library the program loads calls UiServices::ensureStarted first.
#pragma once
#include <windows.h>

#include "containers.h"

namespace kestrun::win32 {

class UiServices {
public:
    // Starts the services once per process, on the calling thread (the interpreter's): OLE,
    // "RICHED32.DLL", the list view and bar control classes, then the window classes asked for
    // with addWindowClass. Later calls return at once. A service that fails to start stays off,
    // as it did when the engine started them at start-up (an OLE that does not initialise is
    // never uninitialised).
    static void ensureStarted();

    // Asks for a class of the program's windows with the given class style and background brush
    // (a stock object number, or a system colour number + 1 when stockBrush is false), named
    // "Kestrun:KIND:STYLE" in hexadecimal, so that asking twice reuses the class. Stores the name
    // into name; the class itself is registered by ensureStarted (at once when the services run
    // already). False when the name does not fit.
    static bool addWindowClass(HINSTANCE instance, UINT style, int brush, bool stockBrush, const char* kind,
                               TextBuffer& name);

    // Ends the services at process end: uninitialises OLE when ensureStarted initialised it.
    static void shutDown();
};

}  // namespace kestrun::win32
