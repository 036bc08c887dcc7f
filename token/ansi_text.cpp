/*
 * Converts UTF-16 to the ANSI code page and back on Windows, each way in two passes: the first
 * call asks how many units the result needs, and the second converts into a buffer of exactly that
 * size.
 */
#include "token/ansi_text.h"

#ifdef _WIN32

#include <windows.h>

#include <climits>

std::optional<std::string> WideToAnsi(std::u16string_view text) {
    if (text.empty()) return std::string();
    // The conversion calls take the length as an int.
    if (text.size() > INT_MAX) return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), size, nullptr, nullptr) != size)
        return std::nullopt;
    return out;
}

std::u16string AnsiToWide(const char* text) {
    if (text == nullptr) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The size counts the terminator, so 1 means empty text and 0 means failure.
    if (size <= 1) return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size) != size) return {};
    wide.resize(static_cast<size_t>(size - 1));  // without the terminator
    return std::u16string(wide.begin(), wide.end());
}

#endif
