/* A Windows program that does nothing, of the engine's kind (the windows subsystem): the
   comparing benchmark measures the start-up of an empty packed program against it. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return 0;
}
