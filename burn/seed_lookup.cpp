/*
 * Finds a token's seed in the source g_seedSource names. For the map, the serial's hex text from
 * g_seedMap is length-checked, then decoded. For the library, GetSeed is called with the narrow
 * serial and a capacity of kMaxSeedBytes. seedLength stays zero on every failure and is set only
 * for an accepted seed.
 */
#include "burn/seed_lookup.h"

#include <cstring>

#include "keys/hex.h"
#include "seeds/seed_source.h"
#include "seeds/typed_seed.h"

namespace {

constexpr char16_t kNoSeed[] = u"No seed found for serial number!";
constexpr char16_t kSeedTooLong[] = u"Seed too long";
constexpr char16_t kNoSource[] = u"Please select a seed file!";

std::u16string FromSeedMap(const std::u16string& serial, uint8_t* seed, int& seedLength) {
    const auto entry = g_seedMap.find(serial);
    if (entry == g_seedMap.end()) return kNoSeed;
    const std::u16string& hex = entry->second;
    // Two hex characters per byte: 40 characters give 20 bytes, and an odd last character is
    // dropped.
    const int count = int(hex.size() / 2);
    // The length is checked before HexToBytes writes into seed.
    if (count > kMaxSeedBytes) return kSeedTooLong;
    if (count < 1) return kNoSeed;
    HexToBytes(hex, seed);
    seedLength = count;
    return {};
}

std::u16string FromSeedLibrary(const char* narrowSerial, uint8_t* seed, int& seedLength) {
    // A library that failed to load left no GetSeed to call.
    if (g_pfnGetSeed == nullptr) return kNoSeed;
    // count goes in as the buffer's capacity and comes back as the number of bytes GetSeed
    // reports.
    int count = kMaxSeedBytes;
    const int result = g_pfnGetSeed(narrowSerial, int(std::strlen(narrowSerial)), seed, &count);
    if (result != 0 || count < 1) return kNoSeed;
    // A library that reports more bytes than the capacity it was given is refused.
    if (count > kMaxSeedBytes) return kSeedTooLong;
    seedLength = count;
    return {};
}

}  // namespace

std::u16string LookUpSeed(const std::u16string& serial, const char* narrowSerial, uint8_t* seed,
                          int& seedLength) {
    seedLength = 0;
    switch (g_seedSource.load()) {
        case kSeedSourceLibrary:
            return FromSeedLibrary(narrowSerial, seed, seedLength);
        case kSeedSourceMap:
            return FromSeedMap(serial, seed, seedLength);
        default:
            return kNoSource;
    }
}
