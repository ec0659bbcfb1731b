// Capturing the pixels of a window.
#pragma once

#include <windows.h>

#include <string>

#include "png_writer.h"
#include "step.h"

namespace uihelper {

// Copies the window's client area or whole window into `image`. Screen: from the screen where the
// window is shown (what a person sees; covered parts show what covers them). WindowDc: from the
// window's own device context. On failure returns false with `error` set.
bool captureWindow(HWND hwnd, CaptureArea area, CaptureSource source, RgbImage& image, std::string& error);

// True while the window or one of its descendants has a part still to paint.
bool hasPendingPaint(HWND hwnd);

// Writes the bytes to the file (replacing it); a Unix path is mapped under Wine.
bool writeWholeFile(const std::wstring& path, const std::string& bytes, std::string& error);

}  // namespace uihelper
