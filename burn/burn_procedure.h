// Arming a burn and the burn procedure.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dialog/dialog_state.h"

extern std::atomic<int32_t> g_totalCount;
extern std::atomic<int32_t> g_successCount;
extern std::atomic<int32_t> g_failCount;

// Texts of button 1015: idle and armed.
inline constexpr char16_t kBurnButtonIdle[] = u"🔥 BURN SEED";
inline constexpr char16_t kBurnButtonArmed[] = u"Stop";
// How long button 1015 stays disabled after a press.
inline constexpr int kBurnButtonPauseMs = 500;

// Button 1015: arms one burn, or disarms an armed one.
void OnBurnSeed(Dialog& dlg);
// Burns the token on the reader and records the attempt; run by the token watch loop on its
// thread, with the reader name that its pass connected to and read from. On return the burn is
// disarmed and g_burnPending is 0.
void BurnCurrentToken(Dialog& dlg, const std::u16string& reader);

inline constexpr char16_t kCardBurnSeedFailed[] = u"CardBurnSeed failed!";
// The same, with the CSV asked for: the token's state is unknown, so its entry stays in the
// journal.
inline constexpr char16_t kBurnUncertainMessage[] =
    u"CardBurnSeed failed! The token may hold the seed all the same: it is kept in "
    u"TamrekOndrelJournal.txt.";
// The token that answers just before the burn is not the one whose serial number was read.
inline constexpr char16_t kTokenChangedMessage[] = u"Token changed on the reader!";
