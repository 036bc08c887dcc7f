/*
 * Converts between UTF-8 and UTF-16 with the Win32 conversion calls; each function makes a first
 * call without a buffer to learn the output length, then a second call to fill a string of that
 * size.
 */
#include "app/win32/wide_text.h"

#include <windows.h>

#include <cstring>

std::u16string Utf8ToUtf16(const char* text) {
    // text must not be null. Passing the explicit length leaves the terminator out, so "héllo" (6
    // bytes) gives 5 UTF-16 units.
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) return {};
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    // A failed sizing call returns 0, which yields an empty string.
    std::u16string wide(needed > 0 ? needed : 0, u'\0');
    if (needed > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<wchar_t*>(wide.data()),
                            needed);
    return wide;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, AsWide(text), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(needed > 0 ? needed : 0, '\0');
    if (needed > 0)
        WideCharToMultiByte(CP_UTF8, 0, AsWide(text), length, narrow.data(), needed, nullptr,
                            nullptr);
    return narrow;
}
