/*
 * Turns a control's text into a bitmap. loadImageFromText picks between loading a file and loading
 * a bitmap resource of the running executable by the text's form, and tries a resource name before
 * falling back to a file. loadImageFromWindowText first reads the text from the window.
 */
#include "control_image.h"

#include <cstdlib>
#include <cstring>

namespace kestrun {

namespace {

constexpr UINT kFromFile = LR_LOADFROMFILE | LR_CREATEDIBSECTION;  // 0x2010

HBITMAP loadFile(const char* path) {
    return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, kFromFile));
}

HBITMAP loadResource(LPCSTR name) {
    return static_cast<HBITMAP>(
        ::LoadImageA(::GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

HBITMAP loadImageFromText(const char* text) {
    if (!text || !*text) return nullptr;
    if (std::strchr(text, ':')) return loadFile(text);
    if (*text >= '0' && *text <= '9') {
        // Base 0 follows C prefixes, so "010" is 8 and "0x10" is 16.
        const unsigned long id = std::strtoul(text, nullptr, 0);
        return loadResource(MAKEINTRESOURCEA(id & 0xFFFF));
    }
    if (HBITMAP named = loadResource(text)) return named;
    return loadFile(text);
}

HBITMAP loadImageFromWindowText(HWND window) {
    char name[kImageNameLength + 1] = {};
    ::GetWindowTextA(window, name, sizeof name);
    return loadImageFromText(name);
}

}  // namespace kestrun
