// Serial numbers come from the token: arbitrary bytes that the records must never be broken by.
#pragma once

#include <string>

// False for a serial that could break a record: one holding a comma, a quote, CR, LF or another
// control character, or beginning with "=", "+", "-" or "@" (a spreadsheet would take the CSV
// field for a formula).
bool IsRecordSafeSerial(const std::u16string& serial);

// The serial as the log line and the list row show it: control characters replaced by "?", so
// that one attempt is always one log line.
std::u16string PrintableSerial(const std::u16string& serial);
