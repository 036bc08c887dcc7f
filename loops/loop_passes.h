// What the loop threads run, and the texts and pacing they share.
#pragma once

#include <chrono>
#include <string_view>

#include "dialog/dialog_state.h"

inline constexpr std::chrono::milliseconds kPassPause{50};
inline constexpr std::u16string_view kEndMarker = u"[E]";
inline constexpr char16_t kSelectReaderStatus[] = u"Please select a card reader.";
inline constexpr char16_t kSelectReaderMessage[] = u"Please select a card reader!";
inline constexpr char16_t kConnectDoneMessage[] = u"Successful operation!";

// One pass of the token watch loop; false when it found the stop request and ended the loop.
bool TokenWatchPass(Dialog& dlg);
