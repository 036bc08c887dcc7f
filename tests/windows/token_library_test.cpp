// Brasmid.dll as the program loads it: from the program's folder by name, its five entry points
// resolved by their plain names and called across the DLL boundary.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "token/token_loading.h"

namespace {

constexpr char kKey[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";
constexpr char kNoReader[] = "Ondrel No Such Reader 00 00";

class BrasmidDll : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = LoadTokenLibrary();
        ASSERT_NE(library_, nullptr) << "Brasmid.dll beside the test program";
        ResolveTokenApi(library_, api_);
    }
    void TearDown() override { UnloadTokenLibrary(library_); }

    void* library_ = nullptr;
    TokenApi api_{};
};

TEST_F(BrasmidDll, ExportsTheFiveEntryPointsUnderTheirPlainNames) {
    EXPECT_NE(api_.CardReadSnAndTime, nullptr);
    EXPECT_NE(api_.CardVerify, nullptr);
    EXPECT_NE(api_.CardSetTime, nullptr);
    EXPECT_NE(api_.CardBurnSeed, nullptr);
    EXPECT_NE(api_.CardSeal, nullptr);
    ASSERT_NE(api_.CardParallelReaders, nullptr);
    EXPECT_EQ(api_.CardParallelReaders(), 1);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(static_cast<HMODULE>(library_), path, MAX_PATH), 0u);
    EXPECT_STREQ(std::strrchr(path, '\\') + 1, "Brasmid.dll");
    UnloadTokenLibrary(library_);
    EXPECT_EQ(library_, nullptr);
}

// Every argument reaches the library in its place: a wrong one in each position is refused with
// -1, a call that gets as far as the reader finds none (-2), and an operation without a verify
// has no session (-4). No resource manager is needed for any of it.
TEST_F(BrasmidDll, ArgumentsAndResultsCrossTheBoundary) {
    ASSERT_NE(api_.CardSeal, nullptr);
    char serial[32] = "stale";
    char time[64] = "stale";
    int serialLen = 32;
    int timeLen = 64;
    EXPECT_EQ(api_.CardReadSnAndTime(kNoReader, serial, &serialLen, time, &timeLen), -2);
    EXPECT_STREQ(serial, "");
    EXPECT_STREQ(time, "");
    int none = 0;
    EXPECT_EQ(api_.CardReadSnAndTime(kNoReader, serial, &none, time, &timeLen), -1);
    EXPECT_EQ(api_.CardReadSnAndTime(nullptr, serial, &serialLen, time, &timeLen), -1);

    EXPECT_EQ(api_.CardVerify(kNoReader, kKey), -2);
    EXPECT_EQ(api_.CardVerify(kNoReader, "57EE"), -1);
    EXPECT_EQ(api_.CardVerify(nullptr, kKey), -1);

    unsigned char seed[96] = {1, 2, 3};
    EXPECT_EQ(api_.CardBurnSeed(kNoReader, kKey, seed, 20), -4);
    EXPECT_EQ(api_.CardBurnSeed(kNoReader, kKey, seed, 97), -1);
    EXPECT_EQ(api_.CardBurnSeed(kNoReader, kKey, nullptr, 20), -1);
    EXPECT_EQ(api_.CardSetTime(kNoReader, kKey, "2024/02/29/23/59/59"), -4);
    EXPECT_EQ(api_.CardSetTime(kNoReader, kKey, "2023/02/29/23/59/59"), -1);
    EXPECT_EQ(api_.CardSeal(kNoReader, kKey), -4);
    EXPECT_EQ(api_.CardSeal(kNoReader, "not a key"), -1);
}

}  // namespace
