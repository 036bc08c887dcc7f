// The reader monitor and token watch loops, Connect and the read step.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dialog/dialog_state.h"

// 0 not running, 1 running, 2 stop requested.
extern std::atomic<int32_t> g_watchState;
// g_readerName, g_readPending and g_burnPending: see dialog/dialog_state.h.

// One pass of each loop.
int ReaderMonitorThread(Dialog& dlg);
int TokenWatchThread(Dialog& dlg);
// The read step: 1 when the token library reported success, else 0.
int ReadSerialAndTime(const std::u16string& readerName, Dialog& dlg);

// Start-up's last step: starts the reader monitor loop.
void StartReaderMonitor(Dialog& dlg);
// Button 1019.
void OnConnect(Dialog& dlg);
// Shut-down: stops and joins both loops, serving UI requests while it waits.
void StopLoops(Dialog& dlg);
