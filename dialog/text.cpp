/*
 * Converts text between UTF-8, UTF-16, Latin-1 and filesystem paths, and offers small UTF-16
 * helpers for trimming, removing a character, ASCII case and decimal numbers. Decoding relies on
 * Utf8SequenceAt, which accepts one well-formed sequence or nothing, so Utf8ToUtf16 can put U+FFFD
 * in place of each bad byte and go on. IncompleteUtf8Tail counts trailing bytes that begin a
 * sequence still waiting for its remaining bytes. Encoding to UTF-8 writes '?' for an unpaired
 * surrogate.
 */
#include "dialog/text.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A code point above 0xFFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
// 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

// Returns the sequence's byte length with its code point in cp, or 0 for a bad lead, a cut-off or
// broken continuation, an overlong form, a surrogate or a value above 0x10FFFF; i must lie inside
// text. Leads C0, C1 and F5 up are refused outright.
size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t& cp) {
    const uint8_t lead = uint8_t(text[i]);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = uint8_t(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // minimum catches overlong forms the lead ranges let through: E0 80 80 decodes to 0, below
    // 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t length = Utf8SequenceAt(text, i, cp);
        // A bad byte yields one U+FFFD and the scan moves on by one byte only, so each stray
        // continuation byte of a broken sequence gets a replacement of its own.
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
        } else {
            AppendCodePoint(out, cp);
            i += length;
        }
    }
    return out;
}

// E.g. text ending E2 82 gives 2, since E2 needs three bytes; 0 when the end is complete or could
// never be completed. At most three bytes are looked back, the most a four-byte sequence can leave
// unfinished.
size_t IncompleteUtf8Tail(std::string_view text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const uint8_t lead = uint8_t(text[text.size() - back]);
        if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                             : 0;
        // length <= back means the sequence is already whole, or the lead is invalid (length 0),
        // so nothing is pending.
        if (length <= back) return 0;
        // The second byte's range narrows for these leads (no overlong forms, no surrogates).
        if (back >= 2) {
            const uint8_t second = uint8_t(text[text.size() - back + 1]);
            // These limits match the minimum and surrogate checks of Utf8SequenceAt, so a tail
            // that could never decode, such as ED A0, is not counted as pending.
            const bool fits = lead == 0xE0   ? second >= 0xA0
                              : lead == 0xED ? second <= 0x9F
                              : lead == 0xF0 ? second >= 0x90
                              : lead == 0xF4 ? second <= 0x8F
                                             : true;
            if (!fits) return 0;
        }
        return back;
    }
    return 0;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            // A lone high or low surrogate becomes the single byte '?', not an encoded U+FFFD.
            out.push_back('?');
            continue;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Each byte maps to the code point of the same value, so bytes 0x80 to 0xFF become U+0080 to
// U+00FF.
std::u16string Latin1ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(char16_t(uint8_t(c)));
    return out;
}

std::string Utf16ToLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Anything above U+00FF becomes '?', so this undoes Latin1ToUtf16 only for text within that
    // range.
    for (char16_t c : text) out.push_back(c <= 0xFF ? char(c) : '?');
    return out;
}

bool IsSpace(char16_t c) {
    // Covers tab through carriage return, space, and the wider spaces such as no-break, en to
    // hair, line and paragraph separators, and ideographic space.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::u16string Trimmed(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::u16string WithoutChar(std::u16string_view text, char16_t c) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t ch : text)
        if (ch != c) out.push_back(ch);
    return out;
}

std::u16string AsciiUpper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return out;
}

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    // Only ASCII letters fold: 'é' and 'É' still differ.
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::u16string DecimalText(long long value) {
    return Latin1ToUtf16(std::to_string(value));
}

std::filesystem::path PathFromText(std::u16string_view text) {
#ifdef _WIN32
    // On Windows wchar_t is 16 bits like char16_t, so the units copy across one for one; elsewhere
    // the path is built from UTF-8.
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
    return std::filesystem::path(Utf16ToUtf8(text));
#endif
}

std::u16string TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return std::u16string(wide.begin(), wide.end());
#else
    return Utf8ToUtf16(path.native());
#endif
}
