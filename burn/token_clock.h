// The token clock and sealing commands.
#pragma once

#include <QString>
#include <chrono>

#include "dialog/dialog_state.h"

// Writes the current UTC time text into edit 1029.
void FillUtcTime(Dialog& dlg);
void OnCurrentTime(Dialog& dlg);  // 1030
void OnSetTime(Dialog& dlg);      // 1031
void OnSeal(Dialog& dlg);         // 1020

// "year/MM/DD/hh/mm/ss" of a UTC instant; the year has as many digits as it has.
QString UtcTimeText(std::chrono::sys_seconds time);

// The clock FillUtcTime reads: the system clock, unless a test sets a fixed one (nullptr
// restores the system clock).
using UtcClock = std::chrono::sys_seconds (*)();
void SetUtcClock(UtcClock clock);
