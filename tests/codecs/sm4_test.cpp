/*
 * Checks SM4-ECB through both entry points: Sm4EcbWithKey with a key passed in, and Sm4EcbCrypt
 * with the key held in g_storageKey. It covers fixed known answers, a million-fold chained
 * encryption, the exact key that SetStorageKey installs, in-place round trips over several blocks,
 * and the result codes and room reporting of Sm4EcbCrypt. The Sm4Test fixture saves and restores
 * g_storageKey around each test, so each test can set it freely.
 */
#include "keys/sm4.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/codecs/sm4_fixture.h"
#include "tests/codecs/test_bytes.h"

namespace {

// This value serves as both the key and the plaintext in the first two tests.
const std::string kExampleKey = "0123456789ABCDEFFEDCBA9876543210";

TEST_F(Sm4Test, StandardExampleBothWays) {
    UseStorageKey(FromHex(kExampleKey));
    const Bytes cipher = Crypt(0, FromHex(kExampleKey));
    EXPECT_EQ(ToHex(cipher), "681EDF34D206965E86B3E94F536E4246");
    EXPECT_EQ(ToHex(Crypt(1, cipher)), kExampleKey);

    Bytes viaKey = FromHex(kExampleKey);
    Sm4EcbWithKey(FromHex(kExampleKey).data(), false, viaKey.data(), viaKey.data(), 16);
    EXPECT_EQ(viaKey, cipher);
}

TEST_F(Sm4Test, StandardMillionFoldExample) {
    const Bytes key = FromHex(kExampleKey);
    Bytes block = key;
    // Each pass enciphers the previous result in place, so the answer depends on every one of the
    // million passes.
    for (int i = 0; i < 1'000'000; ++i)
        Sm4EcbWithKey(key.data(), false, block.data(), block.data(), 16);
    EXPECT_EQ(ToHex(block), "595298C7C6FD271F0402F804C33D3F66");
}

// Stored customer keys depend on this exact key: it must never change.
TEST_F(Sm4Test, FixedStorageKey) {
    // Zeroing first shows that SetStorageKey writes all 16 bytes itself rather than leaving
    // earlier contents in place.
    std::memset(g_storageKey, 0, sizeof g_storageKey);
    SetStorageKey();
    uint8_t inMemory[16];
    std::memcpy(inMemory, g_storageKey, 16);
    EXPECT_EQ(ToHex(inMemory, 16), "AEC73887C08A258EC2907B8489D7E1B6");
    EXPECT_EQ(ToHex(Crypt(0, FromHex("57EE78C05FFF6B5D0AC061C6E5635B4B"))),
              "BC31EABB212ED9D0E5430E26648340ED");
}

TEST_F(Sm4Test, InPlaceRoundTripOverSeveralBlocks) {
    SetStorageKey();
    for (size_t blocks : {1u, 2u, 5u}) {
        const Bytes plain = RandomBytes(16 * blocks, static_cast<uint32_t>(blocks));
        const Bytes cipher = Crypt(0, plain);
        EXPECT_NE(cipher, plain);
        EXPECT_EQ(Crypt(1, cipher), plain) << blocks << " blocks";
    }
}

// Rules from the table: a mode other than 0 or 1 gives -2; a length that is zero or not a multiple
// of 16 gives -1; too little room gives 8 and reports the needed room (16 becomes 32); null input,
// output or capacity gives -1, and null input wins over a bad mode.
TEST_F(Sm4Test, ResultCodes) {
    struct Case {
        const char* what;
        int mode;
        bool nullCapacity;
        uint32_t room;
        uint32_t length;
        bool nullInput;
        bool nullOutput;
        int result;
        uint32_t roomAfter;
    };
    const Case cases[] = {
        {"mode 2", 2, false, 32, 16, false, false, -2, 32},
        {"mode -1", -1, false, 32, 16, false, false, -2, 32},
        {"length 15", 0, false, 32, 15, false, false, -1, 32},
        {"length 0", 0, false, 32, 0, false, false, -1, 32},
        {"room 16 for 32", 0, false, 16, 32, false, false, 8, 32},
        {"null input before mode", 2, false, 32, 16, true, false, -1, 32},
        {"null capacity", 0, true, 0, 16, false, false, -1, 0},
        {"null output", 1, false, 32, 16, false, true, -1, 32},
        {"exact room", 1, false, 32, 32, false, false, 0, 32},
    };
    SetStorageKey();
    for (const Case& c : cases) {
        const Bytes input = RandomBytes(32, 7);
        Bytes output(32, 0x5A);
        // Reset for each case, since Sm4EcbCrypt may rewrite the room it is given.
        uint32_t room = c.room;
        const int result = Sm4EcbCrypt(c.mode, c.nullCapacity ? nullptr : &room, c.length,
                                       c.nullInput ? nullptr : input.data(),
                                       c.nullOutput ? nullptr : output.data());
        EXPECT_EQ(result, c.result) << c.what;
        if (!c.nullCapacity) {
            EXPECT_EQ(room, c.roomAfter) << c.what;
        }
        // Every failing call must leave the 0x5A filler of the output as it was.
        if (result != 0) {
            EXPECT_EQ(output, Bytes(32, 0x5A)) << c.what << ": output touched";
        }
    }
}

}  // namespace
