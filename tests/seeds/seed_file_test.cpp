// Reading seed files into the serial-to-seed map.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dialog/text.h"
#include "seeds/seed_source.h"
#include "tests/seeds/seed_test_support.h"

namespace {

struct SeedFileCase {
    const char* name;
    std::string content;
    SeedMap expected;
};
void PrintTo(const SeedFileCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeat(const char* text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

std::u16string Hex(const std::string& text) {
    return Latin1ToUtf16(text);
}

// A leading byte-order mark widened: one character from UTF-8, three from code page 1252.
#ifdef _WIN32
const std::u16string kBomAndOne = u"\u00EF\u00BB\u00BF1";
#else
const std::u16string kBomAndOne = u"\uFEFF1";
#endif

const SeedMap kAbcdeAndAbc = {{u"1", u"6162636465"}, {u"2", u"616263"}};

class SeedFileTest : public ::testing::TestWithParam<SeedFileCase> {
  protected:
    void SetUp() override { ResetSeedState(); }
    ScratchFolder folder_;
};

TEST_P(SeedFileTest, ReadsEntriesAndReplacesTheMap) {
    const SeedFileCase& c = GetParam();
    const std::u16string path = folder_.Write(u"seeds.txt", c.content);
    ASSERT_FALSE(path.empty());
    g_seedMap[u"stale"] = u"00";  // from an earlier file: replaced, not merged

    std::lock_guard<std::mutex> lock(g_seedLock);
    EXPECT_TRUE(LoadSeedFile(path));
    EXPECT_EQ(g_seedMap, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SeedFileTest,
    ::testing::Values(
        SeedFileCase{"FiveBytes", "1234567 MFRGGZDF\n", {{u"1234567", u"6162636465"}}},
        SeedFileCase{"ShortGroup", "1234567 MFRGG\n", {{u"1234567", u"616263"}}},
        SeedFileCase{"EmptyFile", "", {}},
        SeedFileCase{"NoBlankAndEmptyLine", "1234567MFRGG\n\n", {}},
        SeedFileCase{"TabDoesNotSeparate", "1\tMFRGG\n2\tX MFRGG\n", {{u"2\tX", u"616263"}}},
        SeedFileCase{"LeadingBlankGivesEmptySerial", " MFRGG\n", {{u"", u"616263"}}},
        SeedFileCase{"TwoBlanksGiveEmptySeed", "1234567  MFRGG\n", {{u"1234567", u""}}},
        SeedFileCase{"LaterLineWins",
                     "7 MFRGG\n8 MFRGG\n7 MFRGGZDF\n",
                     {{u"7", u"6162636465"}, {u"8", u"616263"}}},
        SeedFileCase{"LowerCaseSeedIsEmpty", "7 mfrggzdf\n", {{u"7", u""}}},
        SeedFileCase{"SerialIsExactText",
                     "007 MFRGG\n7 MFRGGZDF\nab MFRGG\nAB MFRGGZDF\n",
                     {{u"007", u"616263"},
                      {u"7", u"6162636465"},
                      {u"AB", u"6162636465"},
                      {u"ab", u"616263"}}},
        SeedFileCase{"LfLines", "1 MFRGGZDF\n2 MFRGG\n", kAbcdeAndAbc},
        SeedFileCase{"CrLfLines", "1 MFRGGZDF\r\n2 MFRGG\r\n", kAbcdeAndAbc},
        SeedFileCase{"LastLineWithoutLineEnd", "1 MFRGGZDF\n2 MFRGG", kAbcdeAndAbc},
        SeedFileCase{"CrLfLastLineWithoutLineEnd", "1 MFRGGZDF\r\n2 MFRGG", kAbcdeAndAbc},
        SeedFileCase{"ByteOrderMarkStaysInFirstSerial",
                     "\xEF\xBB\xBF"
                     "1 MFRGG\n2 MFRGG\n",
                     {{kBomAndOne, u"616263"}, {u"2", u"616263"}}},
        // 200 characters fill 125 of the 128 bytes; one more group would not fit.
        SeedFileCase{"LongestSeedFits",
                     "1 " + Repeat("MFRGGZDF", 25) + "\n",
                     {{u"1", Hex(Repeat("6162636465", 25))}}},
        SeedFileCase{"OverLongSeedIsEmpty",
                     "1 " + Repeat("MFRGGZDF", 25) + "M\n2 MFRGG\n",
                     {{u"1", u""}, {u"2", u"616263"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeedFile, UnopenableFileLeavesTheMap) {
    ResetSeedState();
    ScratchFolder folder;
    g_seedMap[u"1"] = u"616263";
    const SeedMap before = g_seedMap;

    std::lock_guard<std::mutex> lock(g_seedLock);
    EXPECT_FALSE(LoadSeedFile(folder.Path(u"missing.txt")));
    EXPECT_FALSE(LoadSeedFile(folder.Path(u"")));  // the folder itself
    EXPECT_EQ(g_seedMap, before);
}

#ifndef _WIN32  // UTF-8 serials; Windows widens from the ANSI code page byte by byte
// Each serial is widened from the system's 8-bit encoding on its own: non-ASCII bytes as a
// fresh decoder takes them, and a sequence cut off at a serial's end does not run on into the
// next serial.
TEST(SeedFile, EachSerialIsWidenedOnItsOwn) {
    ResetSeedState();
    ScratchFolder folder;
    // UTF-8 serials: a whole sequence, two cut off at the serial's end, a byte-order mark.
    const std::pair<const char*, std::u16string> serials[] = {{"Z\xC3\xA9", u"Z\u00E9"},
                                                              {"A\xC3", u"A"},
                                                              {"B", u"B"},
                                                              {"\xE2\x82", u""},
                                                              {"C\xEF\xBB\xBF", u"C\uFEFF"}};
    std::string content;
    SeedMap expected;
    for (const auto& [serial, wide] : serials) {
        content += std::string(serial) + " MFRGG\n";
        expected[wide] = u"616263";
    }
    const std::u16string path = folder.Write(u"seeds.txt", content);
    ASSERT_FALSE(path.empty());

    std::lock_guard<std::mutex> lock(g_seedLock);
    ASSERT_TRUE(LoadSeedFile(path));
    EXPECT_EQ(g_seedMap, expected);
    EXPECT_EQ(g_seedMap.count(u"B"), 1u);
}

#endif

// A file larger than the reader's blocks: with a first line of every length up to a line's, the
// block boundary falls at every place in a line, between CR and LF included.
TEST(SeedFile, LinesAcrossReadBlocksReadAsAnyOther) {
    ResetSeedState();
    ScratchFolder folder;
    constexpr int kLines = 5000;  // 15 bytes each, well beyond 64 KiB
    for (int first = 1; first <= 15; ++first) {
        std::string content = std::string(size_t(first - 1), 'x') + "\n";
        SeedMap expected;
        for (int i = 0; i < kLines; ++i) {
            const std::string serial = std::to_string(1000000 + i);
            content += serial + " MFRGG\r\n";
            expected[Latin1ToUtf16(serial)] = u"616263";
        }
        const std::u16string path = folder.Write(u"seeds.txt", content);
        ASSERT_FALSE(path.empty());

        std::lock_guard<std::mutex> lock(g_seedLock);
        ASSERT_TRUE(LoadSeedFile(path));
        EXPECT_EQ(g_seedMap, expected) << "first line of " << first << " bytes";
    }
}

// Files of random bytes, rich in the bytes that matter to the reader, never crash it (the asan
// build checks every buffer) and give only whole hex bytes that fit the decode buffer.
TEST(SeedFile, RandomFilesGiveOnlyWellFormedEntries) {
    ResetSeedState();
    ScratchFolder folder;
    std::mt19937 random(20261211);
    const std::string interesting = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567 \n\r=a0";
    for (int file = 0; file < 200; ++file) {
        std::string content;
        const int size = int(random() % 1200);
        for (int i = 0; i < size; ++i) {
            const unsigned pick = random();
            content +=
                pick % 4 == 0 ? char(pick >> 8) : interesting[(pick >> 8) % interesting.size()];
        }
        const std::u16string path = folder.Write(u"garbage.txt", content);
        ASSERT_FALSE(path.empty());

        std::lock_guard<std::mutex> lock(g_seedLock);
        ASSERT_TRUE(LoadSeedFile(path));
        for (const auto& [serial, seed] : g_seedMap) {
            ASSERT_EQ(seed.size() % 2, 0u);
            ASSERT_LE(seed.size(), 2u * 125);
            for (char16_t c : seed)
                ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
        }
    }
}

}  // namespace
