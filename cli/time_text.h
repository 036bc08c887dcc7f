// The clock text that set-time takes: "YYYY/MM/DD/hh/mm/ss" in UTC, as the window's time field
// shows the current time.
#pragma once

#include <string>

// True for a real date and time in that form: four digits of year, two of each other field.
bool IsClockText(const std::string& text);
