/*
 * Converts text between UTF-16 and a byte code page with the Win32 conversion calls, and turns
 * Win32 error codes into readable messages. Each conversion calls the API twice: once to measure,
 * then once to fill a buffer of that size.
 */
#include "win_text.h"

#include <vector>

namespace uihelper {

std::string narrow(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int wideLen = static_cast<int>(text.size());
    // With no output buffer the call returns the byte count needed; the length is passed
    // explicitly, so no terminator is counted or written.
    const int len = WideCharToMultiByte(codePage, 0, text.data(), wideLen, nullptr, 0, nullptr, nullptr);
    // A failed conversion gives an empty string, as empty input does.
    if (len <= 0) return {};
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), wideLen, out.data(), len, nullptr, nullptr);
    return out;
}

std::wstring widen(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int byteLen = static_cast<int>(text.size());
    const int len = MultiByteToWideChar(codePage, 0, text.data(), byteLen, nullptr, 0);
    if (len <= 0) return {};
    std::wstring out(static_cast<size_t>(len), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), byteLen, out.data(), len);
    return out;
}

std::string errorText(DWORD code) {
    char buf[512];
    DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, buf, sizeof buf, nullptr);
    // System messages end in a period and CR LF; trimming them lets the code follow, so "Access is
    // denied.\r\n" for 5 becomes "Access is denied (error 5)".
    while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r' || buf[len - 1] == ' ' ||
                       buf[len - 1] == '.'))
        --len;
    std::string out(buf, len);
    // When FormatMessageA finds no message, or it does not fit the 512-byte buffer, len is 0 and
    // only "(error N)" is returned.
    if (!out.empty()) out += ' ';
    out += "(error " + std::to_string(code) + ")";
    return out;
}

}  // namespace uihelper
