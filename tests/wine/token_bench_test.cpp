// The reader access and our Brasmid.dll as the Windows program uses them, under Wine against the
// bench's token. The script that runs this program then checks the burnt token against oathtool.
#include <gtest/gtest.h>
#include <windows.h>
#include <winscard.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/wine/bench_env.h"
#include "token/pcsc_readers.h"
#include "token/token_loading.h"

namespace {

using wine_bench::Env;
using wine_bench::ReaderA;
using wine_bench::ReaderW;

constexpr char kDefaultKey[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";

TEST(ReaderAccessUnderWine, ListsConnectsAndReleases) {
    std::vector<ReaderName> names;
    ASSERT_EQ(ListReaderNames(names), 0);
    EXPECT_EQ(names, (std::vector<ReaderName>{ReaderW(0), ReaderW(1)}));

    ASSERT_GT(ConnectReaderNamed(ReaderW(0)), 0);
    EXPECT_NE(g_hCard, 0);
    EXPECT_NE(g_hContext, 0);
    EXPECT_TRUE(g_dwActiveProtocol == SCARD_PROTOCOL_T0 || g_dwActiveProtocol == SCARD_PROTOCOL_T1);
    ReleaseReader();
    EXPECT_EQ(g_hCard, 0);
    EXPECT_EQ(g_hContext, 0);
    // The token was left on the reader: a second connection is made in the kept context.
    ASSERT_GT(ConnectReaderNamed(ReaderW(0)), 0);
    ReleaseReader();

    EXPECT_EQ(ConnectReaderNamed(ReaderW(1)), -1);
    EXPECT_EQ(g_hCard, 0);
}

// Seconds since 1970 of the token's clock text "YYYY/MM/DD/hh/mm/ss" (UTC); -1 if malformed.
long long ClockSeconds(const std::string& text) {
    SYSTEMTIME time = {};
    int parts[6] = {};
    if (std::sscanf(text.c_str(), "%4d/%2d/%2d/%2d/%2d/%2d", &parts[0], &parts[1], &parts[2],
                    &parts[3], &parts[4], &parts[5]) != 6) {
        return -1;
    }
    time.wYear = static_cast<WORD>(parts[0]);
    time.wMonth = static_cast<WORD>(parts[1]);
    time.wDay = static_cast<WORD>(parts[2]);
    time.wHour = static_cast<WORD>(parts[3]);
    time.wMinute = static_cast<WORD>(parts[4]);
    time.wSecond = static_cast<WORD>(parts[5]);
    FILETIME file = {};
    if (!SystemTimeToFileTime(&time, &file)) return -1;
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

long long NowSeconds() {
    FILETIME file = {};
    GetSystemTimeAsFileTime(&file);
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

std::vector<unsigned char> Bytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The token's serial and clock read through Brasmid.dll, then a verify and the burn of the seed
// that the script checks on the token afterwards.
TEST(BrasmidUnderWine, ReadsTheTokenAndBurnsTheSeed) {
    const std::string serialWanted = Env("ONDREL_WINE_SERIAL");
    const std::string offset = Env("ONDREL_WINE_OFFSET");
    const std::vector<unsigned char> seed = Bytes(Env("ONDREL_WINE_SEED"));
    ASSERT_FALSE(serialWanted.empty() || offset.empty() || seed.empty())
        << "run through tests/wine/wine_bench_test.sh";

    void* library = LoadTokenLibrary();
    ASSERT_NE(library, nullptr) << "Brasmid.dll beside the test program";
    TokenApi api{};
    ResolveTokenApi(library, api);
    ASSERT_NE(api.CardBurnSeed, nullptr);

    const std::string reader = ReaderA(0);
    char serial[32] = {};
    char clock[64] = {};
    int serialLength = sizeof serial;
    int clockLength = sizeof clock;
    ASSERT_EQ(api.CardReadSnAndTime(reader.c_str(), serial, &serialLength, clock, &clockLength), 0);
    EXPECT_EQ(std::string(serial, serialLength), serialWanted);
    ASSERT_EQ(clockLength, 19) << clock;
    // The token's clock runs the bench's offset ahead of the host's.
    const long long ahead = ClockSeconds(clock) - NowSeconds();
    EXPECT_NEAR(static_cast<double>(ahead), std::stod(offset), 5.0) << clock;

    EXPECT_EQ(api.CardVerify(reader.c_str(), kDefaultKey), 0);
    std::vector<unsigned char> burnt = seed;
    EXPECT_EQ(
        api.CardBurnSeed(reader.c_str(), kDefaultKey, burnt.data(), static_cast<int>(burnt.size())),
        0);
    // The empty reader: no token there (-2 is "no reader or no card").
    EXPECT_EQ(api.CardVerify(ReaderA(1).c_str(), kDefaultKey), -2);
    UnloadTokenLibrary(library);
}

}  // namespace
