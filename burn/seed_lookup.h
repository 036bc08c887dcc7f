// Finding the seed of a token in the chosen seed source: the seed map or a seed library.
#pragma once

#include <cstdint>
#include <string>

// Looks the token up in the seed source chosen at this moment and writes its seed, at most
// kMaxSeedBytes, to seed. Returns the message that ends the attempt, or the empty text when the
// seed is ready. An empty seed, or one longer than the token takes, never goes to the token.
// The caller holds g_seedLock.
std::u16string LookUpSeed(const std::u16string& serial, const char* narrowSerial, uint8_t* seed,
                          int& seedLength);
