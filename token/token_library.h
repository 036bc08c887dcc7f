// Loading the token-operations library by bare name, and the text conversion its entry points use.
#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

#include "token/token_api.h"
#include "token/token_loading.h"

// Serialises the program's use of the token library. Held around every read, and around each
// CardVerify together with the operation it opens (burn, set time, seal), so that no other call
// comes between a verify and its operation: a token ends its session at the next challenge.
// Held only around library calls, never while a request to the UI thread is pending; the UI
// thread takes it with LockServingWindow.
extern std::mutex g_tokenLock;

// Wide text to the 8-bit ANSI/locale text that the entry points take, and back.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const char* text);

// Safe calls: a missing entry point makes the operation fail (-1) instead of being called.
int CallCardReadSnAndTime(const QString& reader, char* serial, int* serialLen, char* time,
                          int* timeLen);
int CallCardVerify(const QString& reader, const QString& key);
int CallCardSetTime(const QString& reader, const QString& key, const QString& utcTime);
int CallCardBurnSeed(const QString& reader, const QString& key, unsigned char* seed, int seedLen);
int CallCardSeal(const QString& reader, const QString& key);
