/*
 * Produces host nonces through an atomically held function pointer, so tests can swap the source
 * while other threads draw nonces.
 */
#include "tokenlib/host_random.h"

#include <atomic>
#include <cstring>
#include <random>

namespace {

Block SystemNonce() {
    std::random_device random;
    Block block;
    // Four draws of four bytes each fill the block.
    for (size_t i = 0; i < block.size(); i += 4) {
        uint32_t word = random();
        std::memcpy(block.data() + i, &word, 4);
    }
    return block;
}

std::atomic<NonceSource> g_source{&SystemNonce};

}  // namespace

Block HostNonce() {
    return g_source.load()();
}

void SetNonceSourceForTesting(NonceSource source) {
    g_source.store(source ? source : &SystemNonce);
}
