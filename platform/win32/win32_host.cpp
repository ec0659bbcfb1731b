#include "win32_host.h"

#include "containers.h"
#include "ui_services.h"
#include "window_object.h"

namespace kestrun::win32 {

void Win32Host::showErrorBox(const char* text, const char* caption) {
    ::MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONSTOP);
}

void Win32Host::writeRedirectedError(const char* text, std::size_t length) {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE) return;
    const DWORD kind = ::GetFileType(error);
    if (kind != FILE_TYPE_DISK && kind != FILE_TYPE_PIPE) return;
    DWORD written = 0;
    ::WriteFile(error, text, static_cast<DWORD>(length), &written, nullptr);
}

void Win32Host::releaseConsole() { ::FreeConsole(); }

bool Win32Host::registerWindowClasses(TextBuffer& whiteClass, TextBuffer& workspaceClass) {
    const bool white = UiServices::addWindowClass(instance_, CS_BYTEALIGNCLIENT | CS_DBLCLKS, WHITE_BRUSH, true,
                                                  "White", whiteClass);
    const bool workspace = UiServices::addWindowClass(instance_, CS_BYTEALIGNWINDOW | CS_DBLCLKS,
                                                      COLOR_APPWORKSPACE + 1, false, "Workspace", workspaceClass);
    return white && workspace;
}

// OLE, rich edit and the control classes start with the first window, dialog or other user of
// them (ui_services.h), not with every run.
void Win32Host::prepareRunServices() {}

void Win32Host::destroyObjectWindow(void* object) {
    if (object) static_cast<WindowObject*>(object)->destroyWindow();
}

void Win32Host::deleteWindowObject(void* object) {
    WindowObject::destroyAndDelete(static_cast<WindowObject*>(object));
}

void Win32Host::deleteDialogObject(void* object) {
    WindowObject::destroyAndDelete(static_cast<WindowObject*>(object));
}

std::uint32_t Win32Host::windowHandleOf(void* object) {
    // Window handles are 32-bit values on every Windows version, also for 64-bit processes.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(static_cast<WindowObject*>(object)->hwnd()));
}

// A library the program calls may rely on what the engine starts for windows (OLE, the rich edit
// and control classes), as it could when they started with the process.
void* Win32Host::loadLibrary(const char* name) {
    UiServices::ensureStarted();
    return ::LoadLibraryA(name);
}

// ---- Date formatting ----

std::size_t Win32Host::formatDate(const std::tm& date, const char* picture, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return 0;
    out[0] = '\0';
    SYSTEMTIME when = {};
    when.wYear = static_cast<WORD>(date.tm_year + 1900);
    when.wMonth = static_cast<WORD>(date.tm_mon + 1);
    when.wDayOfWeek = static_cast<WORD>(date.tm_wday);
    when.wDay = static_cast<WORD>(date.tm_mday);
    when.wHour = static_cast<WORD>(date.tm_hour);
    when.wMinute = static_cast<WORD>(date.tm_min);
    when.wSecond = static_cast<WORD>(date.tm_sec);
    const int room = outSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(outSize);
    const int written = ::GetDateFormatA(0, 0, &when, picture, out, room);
    if (written <= 0) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<std::size_t>(written - 1);
}

// ---- Library calls ----

void* Win32Host::findProcedure(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void Win32Host::releaseLibrary(void* library) {
    if (library) ::FreeLibrary(static_cast<HMODULE>(library));
}

void Win32Host::releaseLoadedModule(const char* name) {
    if (HMODULE module = ::GetModuleHandleA(name)) ::FreeLibrary(module);
}

}  // namespace kestrun::win32
