// Seed sources: seed files read into the serial-to-seed map, and seed libraries exporting GetSeed.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "dialog/dialog_state.h"
#include "seeds/seed_text_check.h"

extern "C" {
// A seed library's export: the seed of the token with this serial number, as raw bytes.
// seedLen holds the room on entry and the count written on return. 0 when a seed was found.
typedef int (*PFN_GetSeed)(const char* serial, int serialLen, unsigned char* seed, int* seedLen);
}

enum SeedSource : int { kSeedSourceNone = 0, kSeedSourceMap = 1, kSeedSourceLibrary = 2 };

// Serial number to seed as upper-case hex text; ordered by UTF-16 code units.
extern std::map<std::u16string, std::u16string> g_seedMap;
extern std::atomic<int> g_seedSource;
extern void* g_hSeedLibrary;
extern PFN_GetSeed g_pfnGetSeed;
// Held by the burn procedure and by the seed-file command while they choose, load or read the
// seed source, the map and the library.
extern std::mutex g_seedLock;

// A seed-file line's seed field, base32 text, as upper-case hex text: the bytes it decodes to,
// or the empty text when it decodes to nothing or is too long for the decode buffer.
std::u16string SeedTextToHex(const char* seedText);

// The first line of a seed file whose seed is refused, and why.
struct SeedFileFault {
    int line = 0;  // counted from 1; 0 when every seed is sound
    SeedTextVerdict verdict = SeedTextVerdict::kOk;
};

// Reads a seed file into g_seedMap (replacing it). False when the file cannot be opened.
// With fault, every seed is checked first as well: at the first one that is not plain base32 or
// decodes to no byte, which the decoder would cut short or make nothing of, the map is left
// empty and fault names the line. The caller holds g_seedLock.
bool LoadSeedFile(const std::u16string& path, SeedFileFault* fault = nullptr);
// What the operator is told of such a line: "Seed is not valid base32 (line 7)".
std::u16string SeedFileFaultMessage(const SeedFileFault& fault);

// Empties g_seedMap, its seeds overwritten first. The caller holds g_seedLock.
void ClearSeedMap();

// Command 1000: choose a seed file or a seed library.
void OnSelectSeedsFile(Dialog& dlg);
