// What the loop threads run, and the texts and pacing they share.
#pragma once

#include <QString>
#include <chrono>

#include "dialog/dialog_state.h"

class LoopThread;

inline constexpr std::chrono::milliseconds kPassPause{50};
// A wait for news between passes ends after this even without any: a wake that came just before
// the resource manager began to wait, or a reader plugged in just before the monitor's wait on
// a stack that reports only changes during a wait, then costs at most this.
inline constexpr std::chrono::milliseconds kLongestWait{2000};
inline const QString kEndMarker = QStringLiteral("[E]");
inline const QString kSelectReaderStatus = QStringLiteral("Please select a card reader.");
inline const QString kSelectReaderMessage = QStringLiteral("Please select a card reader!");
inline const QString kConnectDoneMessage = QStringLiteral("Successful operation!");

// One pass of the token watch loop; false when it found the stop request and ended the loop.
bool TokenWatchPass(Dialog& dlg);

// Between passes: wait for news of what the last pass saw, or keep the 50 ms pace where only a
// new look can tell (a failed read, a reader that reports nothing). False when the loop is to end.
bool ReaderMonitorIdle(LoopThread& loop);
bool TokenWatchIdle(Dialog& dlg, LoopThread& loop);
