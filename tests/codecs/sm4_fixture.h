// The SM4 tests' fixture: g_storageKey restored after each test, and a call with exact room.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "keys/sm4.h"
#include "tests/codecs/test_bytes.h"

// Keeps g_storageKey as it was, whatever a test puts into it.
class Sm4Test : public ::testing::Test {
  protected:
    void SetUp() override { std::memcpy(saved_, g_storageKey, sizeof saved_); }
    void TearDown() override { std::memcpy(g_storageKey, saved_, sizeof saved_); }

    static void UseStorageKey(const Bytes& key) {
        ASSERT_EQ(key.size(), 16u);
        std::memcpy(g_storageKey, key.data(), 16);
    }

    // Runs Sm4EcbCrypt with room for exactly the data; expects success.
    static Bytes Crypt(int mode, Bytes data) {
        uint32_t room = static_cast<uint32_t>(data.size());
        EXPECT_EQ(Sm4EcbCrypt(mode, &room, room, data.data(), data.data()), 0);
        return data;
    }

  private:
    uint32_t saved_[4];
};
