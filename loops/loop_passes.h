// What the loop threads run, and the texts and pacing they share.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "dialog/dialog_state.h"

class LoopThread;

inline constexpr std::chrono::milliseconds kPassPause{50};
// A wait for news between passes ends after this even without any, and the loop looks again: a
// reader plugged in just as the monitor began to wait, on a stack that reports only changes
// during a wait, costs at most this. Each such end costs the loop a few wake-ups.
inline constexpr std::chrono::milliseconds kLongestWait{60000};
inline constexpr std::u16string_view kEndMarker = u"[E]";
inline constexpr char16_t kSelectReaderStatus[] = u"Please select a card reader.";
inline constexpr char16_t kSelectReaderMessage[] = u"Please select a card reader!";
inline constexpr char16_t kConnectDoneMessage[] = u"Successful operation!";

// One pass of the token watch loop; false when it found the stop request and ended the loop.
bool TokenWatchPass(Dialog& dlg);

// Between passes: wait for news of what the last pass saw, or keep the 50 ms pace where only a
// new look can tell (a failed read, a reader that reports nothing). False when the loop is to end.
bool ReaderMonitorIdle(LoopThread& loop);
bool TokenWatchIdle(Dialog& dlg, LoopThread& loop);
