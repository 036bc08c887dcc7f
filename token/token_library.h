// Loading the token-operations library by bare name, and the text conversion its entry points use.
#pragma once

#include <mutex>
#include <string>

#include "token/token_api.h"
#include "token/token_loading.h"

// Serialises the program's use of the token library for the token on a reader. Held around
// every read, and around each CardVerify together with the operation it opens (burn, set time,
// seal), so that no other call comes between a verify and its operation: a token ends its
// session at the next challenge. Held only around library calls, never while a request to the UI
// thread is pending; the UI thread takes it with LockServingWindow.
//
// A library that declares it takes calls for different readers side by side
// (CardParallelReaders) gets one lock per reader, so that the production line burns tokens on
// several readers at once. Any other library, a vendor's above all, gets g_tokenLock for every
// reader: one call at a time in the whole program.
std::mutex& TokenLock(const std::u16string& reader);
extern std::mutex g_tokenLock;
// Whether TokenLock gives each reader a lock of its own with the library loaded now.
bool ReadersRunInParallel();

// Wide text to the 8-bit text that the entry points take (the ANSI code page on Windows, UTF-8
// elsewhere), and back. Text the code page cannot hold at all converts to the empty text.
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const char* text);

// Safe calls: a missing entry point makes the operation fail (-1) instead of being called.
int CallCardReadSnAndTime(const std::u16string& reader, char* serial, int* serialLen, char* time,
                          int* timeLen);
int CallCardVerify(const std::u16string& reader, const std::u16string& key);
int CallCardSetTime(const std::u16string& reader, const std::u16string& key,
                    const std::u16string& utcTime);
int CallCardBurnSeed(const std::u16string& reader, const std::u16string& key, unsigned char* seed,
                     int seedLen);
int CallCardSeal(const std::u16string& reader, const std::u16string& key);
