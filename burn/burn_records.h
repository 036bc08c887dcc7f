// The records of burn attempts: the log list, the log file and the CSV file for Azure MFA.
#pragma once

#include <ctime>
#include <string>

#include "dialog/dialog_state.h"

// Opens "TamrekOndrelLog.txt" for appending; "Can't open log file!" when it cannot.
void OpenLogFile(Dialog& dlg);
// Closes the log file at shut-down.
void CloseLogFile();
// The first half of one attempt's log line, kept by the attempt until its end: attempts on
// several readers overlap, and each line must carry its own attempt's halves.
struct LogLineStart {
    std::string text;  // empty when the log was not usable
};
// The two halves of a log line: time stamp and serial; then outcome and CR LF. The line goes to
// disk whole, synced, with the second half, so a crash between the two leaves no part of it
// behind; a line that cannot be written stops the log.
LogLineStart WriteLogStart(const std::string& timeStamp, const std::string& serial);
void WriteLogEnd(const LogLineStart& start, bool success);
// The log line's time stamp for an attempt: its local time as "YYYY-MM-DD hh:mm:ss ".
std::string LogTimeStamp(std::time_t attemptTime);
// Inserts a row at the top of the log list.
void AddLogRow(Dialog& dlg, const std::u16string& serial, bool success);
// The CSV file: burn/csv_file.h; the journal of burns not yet in it: burn/burn_journal.h.
// Model label for a serial number.
std::string ModelForSerial(const std::string& serial);
