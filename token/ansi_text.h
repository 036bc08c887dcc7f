// Windows: UTF-16 text in the ANSI code page, the 8-bit text that the token library's entry
// points take, and back. Elsewhere the locale's 8-bit text plays that part (Qt's local 8-bit).
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

// The text in the ANSI code page; characters the code page lacks become its default character.
// Nothing when the system cannot convert at all.
std::optional<std::string> WideToAnsi(std::u16string_view text);

// A zero-terminated text in the ANSI code page as UTF-16; empty for null or empty text.
std::u16string AnsiToWide(const char* text);

#endif
