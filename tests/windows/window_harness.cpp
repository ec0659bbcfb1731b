#include "window_harness.h"

#include <cstring>

#include "gdi_handles.h"
#include "image_builder.h"

namespace kestrun::test {

int WindowProgram::run(const std::string& source) {
    std::string error;
    EXPECT_TRUE(buildImage(source, "test.kb", image, error)) << error;
    if (image.empty() || image.back() != '\0') image.push_back('\0');
    k.programImage = reinterpret_cast<std::uint8_t*>(&image[0]);
    k.run();
    return k.reportedCode;
}

int WindowProgram::statement(const std::string& line) {
    std::string built, error;
    EXPECT_TRUE(buildImage(line, "line.kb", built, error)) << error;
    while (!built.empty() && (built.back() == '\0' || built.back() == '\n' || built.back() == '\r')) built.pop_back();
    lineText.assign(built.begin(), built.end());
    lineText.push_back('\0');
    k.errorCode = 0;
    if (k.parseStatement(k.mainStatement, lineText.data()) != 0) return k.errorCode;
    Statement* result = k.dispatch(k.mainStatement);
    EXPECT_EQ(result == nullptr, k.errorCode != 0) << line;
    return k.errorCode;
}

Variable* WindowProgram::variable(const std::string& name) {
    k.errorCode = 0;
    std::string copy = name;
    Variable* v = k.findVariable(&copy[0], nullptr, false);
    k.errorCode = 0;
    return v;
}

CKestrunWnd* WindowProgram::window(const std::string& name) {
    Variable* v = variable(name);
    if (!v || v->type != TypeWindow || !v->data) return nullptr;
    std::uint32_t word;
    std::memcpy(&word, v->data, sizeof word);
    return reinterpret_cast<CKestrunWnd*>(static_cast<std::uintptr_t>(word));
}

HWND WindowProgram::hwnd(const std::string& name) {
    CKestrunWnd* w = window(name);
    return w ? w->hwnd() : nullptr;
}

std::int32_t WindowProgram::intOf(const std::string& name) {
    Variable* v = variable(name);
    std::int32_t value = -999999;
    if (v && v->data) std::memcpy(&value, v->data, sizeof value);
    return value;
}

std::string WindowProgram::textOf(const std::string& name) {
    Variable* v = variable(name);
    return v && v->data ? std::string(reinterpret_cast<const char*>(v->data)) : std::string("<missing>");
}

void WindowProgram::setInt(const std::string& name, std::int32_t value) {
    Variable* v = variable(name);
    ASSERT_TRUE(v && v->data) << name;
    std::memcpy(v->data, &value, sizeof value);
}

void WindowProgram::pumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

COLORREF WindowProgram::surfacePixel(CKestrunWnd* window, int x, int y) {
    win32::MemoryDC memory(nullptr);
    win32::Selection selected(memory.get(), window->surface.get());
    return ::GetPixel(memory.get(), x, y);
}

COLORREF WindowProgram::screenPixel(HWND window, int x, int y) {
    win32::WindowDC dc(window);
    return ::GetPixel(dc.get(), x, y);
}

int WindowProgram::darkSurfacePixels(CKestrunWnd* window, const RECT& area) {
    win32::MemoryDC memory(nullptr);
    win32::Selection selected(memory.get(), window->surface.get());
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = ::GetPixel(memory.get(), x, y);
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 384) ++dark;
        }
    return dark;
}

}  // namespace kestrun::test
