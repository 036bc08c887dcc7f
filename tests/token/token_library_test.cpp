// Loading the token library and resolving its entry points.
#include "token/token_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "token/library_search.h"

namespace {

// Whether the process has the library loaded; asks the loader without taking a reference.
bool Loaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

class TokenLibraryTest : public ::testing::Test {
  protected:
    void TearDown() override {
        g_tokenApi = {};
        UnloadTokenLibrary(library_);
    }
    void* library_ = nullptr;
};

TEST_F(TokenLibraryTest, LoadsOurLibraryFromTheProgramsFolderWithAllEntryPoints) {
    library_ = LoadTokenLibrary();
    ASSERT_NE(library_, nullptr);
    ResolveTokenApi(library_, g_tokenApi);
    EXPECT_NE(g_tokenApi.CardReadSnAndTime, nullptr);
    EXPECT_NE(g_tokenApi.CardVerify, nullptr);
    EXPECT_NE(g_tokenApi.CardSetTime, nullptr);
    EXPECT_NE(g_tokenApi.CardBurnSeed, nullptr);
    EXPECT_NE(g_tokenApi.CardSeal, nullptr);
    // Ours takes calls for different readers side by side: each reader has a lock of its own.
    EXPECT_TRUE(ReadersRunInParallel());
    EXPECT_EQ(&TokenLock(u"reader A"), &TokenLock(u"reader A"));
    EXPECT_NE(&TokenLock(u"reader A"), &TokenLock(u"reader B"));
    EXPECT_NE(&TokenLock(u"reader A"), &g_tokenLock);
    UnloadTokenLibrary(library_);
    EXPECT_EQ(library_, nullptr);
    // Nothing is left to call into the library that is gone.
    EXPECT_EQ(g_tokenApi.CardReadSnAndTime, nullptr);
    EXPECT_EQ(g_tokenApi.CardVerify, nullptr);
    EXPECT_EQ(g_tokenApi.CardSetTime, nullptr);
    EXPECT_EQ(g_tokenApi.CardBurnSeed, nullptr);
    EXPECT_EQ(g_tokenApi.CardSeal, nullptr);
    EXPECT_FALSE(Loaded(ProgramFolder() + "/" + TokenLibraryFileName()))
        << "the process holds the library no longer";
    UnloadTokenLibrary(library_);  // harmless twice
}

TEST_F(TokenLibraryTest, AMissingLibraryLeavesEveryOperationFailing) {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "ondrel-no-library";
    std::filesystem::create_directories(empty);
    library_ = LoadLibraryFrom(empty.string(), "libBrasmidAbsent.so");
    std::filesystem::remove(empty);
    EXPECT_EQ(library_, nullptr);

    g_tokenApi.CardVerify = [](const char*, const char*) { return 0; };  // stale from before
    ResolveTokenApi(library_, g_tokenApi);
    EXPECT_EQ(g_tokenApi.CardVerify, nullptr);
    char serial[32] = {}, time[64] = {};
    int serialLen = 32, timeLen = 64;
    unsigned char seed[96] = {};
    EXPECT_EQ(CallCardReadSnAndTime(u"r", serial, &serialLen, time, &timeLen), -1);
    EXPECT_EQ(CallCardVerify(u"r", u"k"), -1);
    EXPECT_EQ(CallCardSetTime(u"r", u"k", u"2024/01/01/00/00/00"), -1);
    EXPECT_EQ(CallCardBurnSeed(u"r", u"k", seed, 10), -1);
    EXPECT_EQ(CallCardSeal(u"r", u"k"), -1);
}

TEST_F(TokenLibraryTest, AMissingExportStaysNullAndItsOperationFails) {
    library_ = LoadLibraryFrom(ProgramFolder(), "libBrasmidNoSeal.so");
    ASSERT_NE(library_, nullptr);
    ResolveTokenApi(library_, g_tokenApi);
    EXPECT_EQ(g_tokenApi.CardSeal, nullptr);
    EXPECT_EQ(CallCardSeal(u"r", u"k"), -1);
    EXPECT_NE(g_tokenApi.CardVerify, nullptr);
    EXPECT_EQ(CallCardVerify(u"r", u"k"), 0) << "the exports that exist are called";
    // A library that does not say it takes readers side by side is called one call at a time.
    EXPECT_FALSE(ReadersRunInParallel());
    EXPECT_EQ(&TokenLock(u"reader A"), &g_tokenLock);
    EXPECT_EQ(&TokenLock(u"reader B"), &g_tokenLock);
}

TEST_F(TokenLibraryTest, FallsBackToTheSystemSearchByBareName) {
    // Not in the folder given, but found through the loader's own search path.
    library_ = LoadLibraryFrom("/nonexistent", "libc.so.6");
    EXPECT_NE(library_, nullptr);
}

}  // namespace
