// The few text operations the logic needs, on UTF-16 text (std::u16string), without a toolkit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 sequence at text[i], and its code point; 0 when
// none starts there (a stray continuation byte, a truncated sequence, an overlong form, a
// surrogate or a code point beyond U+10FFFF). i must lie within text.
size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t& codePoint);
// UTF-8 to UTF-16; every byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// The number of bytes at the end of text that start a UTF-8 sequence without finishing it (a
// decoder fed piece by piece would wait for the rest); 0 when text ends on a whole sequence.
size_t IncompleteUtf8Tail(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes "?".
std::string Utf16ToUtf8(std::u16string_view text);
// Latin-1 to UTF-16, byte by byte.
std::u16string Latin1ToUtf16(std::string_view text);
// UTF-16 to Latin-1; a character beyond U+00FF becomes "?".
std::string Utf16ToLatin1(std::u16string_view text);

// White space as Unicode counts it: the C0 blanks and line ends, NEL, NBSP and the space
// separators.
bool IsSpace(char16_t c);
// Without white space at either end.
std::u16string Trimmed(std::u16string_view text);
// Without any of the character c.
std::u16string WithoutChar(std::u16string_view text, char16_t c);
// ASCII letters upper-cased; everything else as it stands.
std::u16string AsciiUpper(std::u16string_view text);
// True when a and b are equal but for the case of ASCII letters.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
// A signed decimal number.
std::u16string DecimalText(long long value);

// A file system path from UTF-16 text: wide on Windows, UTF-8 elsewhere.
std::filesystem::path PathFromText(std::u16string_view text);
// The path as UTF-16 text.
std::u16string TextFromPath(const std::filesystem::path& path);
