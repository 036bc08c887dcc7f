// The token clock and sealing commands.
#pragma once

#include <chrono>
#include <string>

#include "dialog/dialog_state.h"

// The current UTC time as the time field shows it: "year/MM/DD/hh/mm/ss".
std::u16string CurrentUtcTimeText();
// Writes the current UTC time text into edit 1029.
void FillUtcTime(Dialog& dlg);
void OnCurrentTime(Dialog& dlg);  // 1030
void OnSetTime(Dialog& dlg);      // 1031
void OnSeal(Dialog& dlg);         // 1020

// The clock FillUtcTime reads: the system clock, unless a test sets a fixed one (nullptr
// restores the system clock).
using UtcClock = std::chrono::sys_seconds (*)();
void SetUtcClock(UtcClock clock);
