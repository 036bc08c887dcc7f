// Text at the boundary of the Win32 window: the templates' UTF-8, the logic's UTF-16 and the W
// calls' wchar_t, which on Windows is UTF-16 as well.
#pragma once

#include <string>

std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const std::u16string& text);

inline const wchar_t* AsWide(const std::u16string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is UTF-16");
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
