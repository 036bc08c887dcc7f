/*
 * Tests and cleans serials one UTF-16 unit at a time. IsRecordSafeSerial rejects separators,
 * quotes, control units and a leading formula character, while PrintableSerial keeps the length
 * and masks controls.
 */
#include "burn/serial_check.h"

#include <string_view>

namespace {

bool IsControl(char16_t c) {
    // Carriage return 0x0D and 0x85 are controls; 0xA0 is not.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);  // C0, DEL and C1
}

}  // namespace

bool IsRecordSafeSerial(const std::u16string& serial) {
    constexpr std::u16string_view kFormulaStarts = u"=+-@";
    if (!serial.empty() && kFormulaStarts.find(serial.front()) != std::u16string_view::npos)
        return false;
    for (char16_t c : serial)
        if (c == u',' || c == u'"' || c == u'\'' || IsControl(c)) return false;
    return true;
}

std::u16string PrintableSerial(const std::u16string& serial) {
    std::u16string text = serial;
    for (char16_t& c : text)
        if (IsControl(c)) c = u'?';
    return text;
}
