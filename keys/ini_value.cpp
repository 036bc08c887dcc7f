#include "keys/ini_value.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool IsLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r';
}

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || IsLineEnd(c);
}

bool IsPlainName(std::u16string_view name) {
    bool filled = false;
    for (char16_t c : name) {
        if (c == u'[' || c == u']' || c == u'=' || IsLineEnd(c)) return false;
        if (!IsWhiteSpace(c)) filled = true;
    }
    return filled;
}

}  // namespace

bool IsWritableIniValue(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) {
    if (!IsPlainName(section) || !IsPlainName(key)) return false;
    for (char16_t c : value)
        if (IsLineEnd(c)) return false;
    return true;
}

#ifdef _WIN32

bool WritePrivateIniValue(std::u16string_view path, std::u16string_view section,
                          std::u16string_view key, std::u16string_view value) {
    // The system writes a line end in the value as it stands, which would add lines of its own.
    if (!IsWritableIniValue(section, key, value)) return false;
    // Zero-terminated copies; wchar_t is UTF-16 on Windows. The path gets the system's own
    // separators (Qt hands out "/"), so that no reading of it can take it for a bare file name,
    // which the system would look for in the Windows folder.
    std::wstring widePath(path.begin(), path.end());
    std::replace(widePath.begin(), widePath.end(), L'/', L'\\');
    const std::wstring wideSection(section.begin(), section.end());
    const std::wstring wideKey(key.begin(), key.end());
    const std::wstring wideValue(value.begin(), value.end());
    return WritePrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideValue.c_str(),
                                      widePath.c_str()) != 0;
}

#endif
