// Our token library behind its five entry points alone: a library that, like a vendor's, does not
// say that it takes calls for several readers at once.
#include <dlfcn.h>

#include "token/token_api.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Ours, loaded on the first call and kept for the life of the process.
template <typename Entry>
Entry Ours(const char* name) {
    static void* const library = dlopen(OUR_TOKEN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Entry>(dlsym(library, name)) : nullptr;
}

}  // namespace

EXPORT int CardReadSnAndTime(const char* reader, char* serial, int* serialLen, char* time,
                             int* timeLen) {
    const auto call = Ours<PFN_CardReadSnAndTime>("CardReadSnAndTime");
    return call ? call(reader, serial, serialLen, time, timeLen) : -1;
}
EXPORT int CardVerify(const char* reader, const char* key) {
    const auto call = Ours<PFN_CardVerify>("CardVerify");
    return call ? call(reader, key) : -1;
}
EXPORT int CardSetTime(const char* reader, const char* key, const char* utcTime) {
    const auto call = Ours<PFN_CardSetTime>("CardSetTime");
    return call ? call(reader, key, utcTime) : -1;
}
EXPORT int CardBurnSeed(const char* reader, const char* key, unsigned char* seed, int seedLen) {
    const auto call = Ours<PFN_CardBurnSeed>("CardBurnSeed");
    return call ? call(reader, key, seed, seedLen) : -1;
}
EXPORT int CardSeal(const char* reader, const char* key) {
    const auto call = Ours<PFN_CardSeal>("CardSeal");
    return call ? call(reader, key) : -1;
}
