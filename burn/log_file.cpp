// The log file: one line per burn attempt, appended across runs, CR LF on every platform.
#include <cstdio>
#include <mutex>

#include "burn/burn_records.h"
#include "burn/record_file.h"

namespace {

const char16_t kLogFileName[] = u"TamrekOndrelLog.txt";

// Written by the burn on the watch thread, opened and closed on the UI thread: the lock keeps
// a close at shut-down from meeting a line being written.
std::mutex g_logMutex;
RecordFile g_logFile;
// Set by a line that could not be written: the log stops there for the rest of the run.
bool g_logFailed = false;

bool LogUsable() {
    return g_logFile.IsOpen() && !g_logFailed;
}

}  // namespace

void OpenLogFile(Dialog& dlg) {
    bool opened;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logFile.Close();
        g_logFailed = !g_logFile.Open(kLogFileName, false);
        opened = LogUsable();
    }
    if (!opened) dlg.ui.MessageBox(u"Can't open log file!");
}

void CloseLogFile() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logFile.Close();
}

LogLineStart WriteLogStart(const std::string& timeStamp, const std::string& serial) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!LogUsable()) return {};
    return {timeStamp + serial};
}

void WriteLogEnd(const LogLineStart& start, bool success) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // A start that found the log unusable writes no line, not even when it is usable again.
    if (start.text.empty() || !LogUsable()) return;
    if (!g_logFile.Append(start.text + (success ? " Success" : " fail") + "\r\n"))
        g_logFailed = true;
}

std::string LogTimeStamp(std::time_t attemptTime) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &attemptTime);
#else
    localtime_r(&attemptTime, &local);
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
