/*
 * Makes arbitrary bytes fit for XML or JSON output. Escaped walks the input one UTF-8 sequence at
 * a time: multibyte sequences are copied unchanged, each byte that does not start a well-formed
 * sequence becomes one U+FFFD, and every single-byte sequence goes to a lambda that escapes it for
 * the format. XmlEscaped and JsonEscaped differ only in that lambda.
 */
#include "exports/text_escape.h"

#include <cstdint>
#include <cstdio>

#include "dialog/text.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is broken. U+FFFE and
// U+FFFF count as broken too: XML 1.0 has no place for them.
size_t SequenceLength(const std::string& text, size_t i) {
    uint32_t cp = 0;
    const size_t length = Utf8SequenceAt(text, i, cp);
    // Only the first byte of such a sequence is skipped; the loop then looks at the next byte on
    // its own.
    return cp == 0xFFFE || cp == 0xFFFF ? 0 : length;
}

// Walks the text sequence by sequence; escape(c, out) writes each byte below 0x80.
template <typename Escape>
std::string Escaped(const std::string& text, Escape escape) {
    std::string out;
    // Most text passes unchanged, so the input's size is a fair first guess; escapes and
    // replacements still grow the string as needed.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            // One bad byte turns into three bytes of output, so the result can be longer than the
            // input.
            out += kReplacement;
            ++i;
        } else if (length == 1) {
            escape(text[i], out);
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace

std::string XmlEscaped(const std::string& text) {
    return Escaped(text, [](char c, std::string& out) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // Only ASCII bytes reach the lambda, so the cast is just for comparing; DEL (0x7F)
                // passes as it is.
                if (uint8_t(c) < 0x20)
                    out += kReplacement;
                else
                    out += c;
        }
    });
}

std::string JsonEscaped(const std::string& text) {
    return Escaped(text, [](char c, std::string& out) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (uint8_t(c) < 0x20 || c == 0x7F) {
                    // Six characters and the terminating zero fit in eight bytes.
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", unsigned(uint8_t(c)));
                    out += code;
                } else {
                    out += c;
                }
        }
    });
}
