/*
 * Checks set-time's clock text one field at a time: ReadField consumes a fixed number of digits
 * and then its separator, advancing a shared position, and IsClockText then tests the six values
 * as a calendar date and a time of day.
 */
#include "cli/time_text.h"

#include <chrono>

namespace {

// The number of `digits` digits at text[at], followed by `end` (0: the end of the text).
bool ReadField(const std::string& text, size_t& at, size_t digits, char end, int& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    // end 0 marks the seconds, the last field, which must also end the text: a trailing character
    // after them fails here.
    if (end == 0) return at == text.size();
    return at < text.size() && text[at++] == end;
}

}  // namespace

bool IsClockText(const std::string& text) {
    int year, month, day, hour, minute, second;
    size_t at = 0;
    if (!ReadField(text, at, 4, '/', year) || !ReadField(text, at, 2, '/', month) ||
        !ReadField(text, at, 2, '/', day) || !ReadField(text, at, 2, '/', hour) ||
        !ReadField(text, at, 2, '/', minute) || !ReadField(text, at, 2, 0, second))
        return false;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    // year_month_day::ok rejects month 0 or 13 and days past the month's end, leap years included;
    // the time fields need only upper bounds, since digits never make them negative.
    return date.ok() && hour <= 23 && minute <= 59 && second <= 59;
}
