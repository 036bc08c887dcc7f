#include "exports/text_escape.h"

#include <cstdint>
#include <cstdio>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when it is broken:
// a stray continuation byte, a truncated sequence, an overlong form, a surrogate or a code point
// beyond U+10FFFF. U+FFFE and U+FFFF count as broken too: XML 1.0 has no place for them.
size_t SequenceLength(const std::string& text, size_t i) {
    const uint8_t lead = uint8_t(text[i]);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t minimum;
    uint32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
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
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
        cp == 0xFFFF)
        return 0;
    return length;
}

// Walks the text sequence by sequence; escape(c, out) writes each byte below 0x80.
template <typename Escape>
std::string Escaped(const std::string& text, Escape escape) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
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
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", unsigned(uint8_t(c)));
                    out += code;
                } else {
                    out += c;
                }
        }
    });
}
