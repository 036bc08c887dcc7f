// The INI writer on Windows: WritePrivateProfileStringW as the program calls it.
#include "keys/ini_value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder under the temporary directory, named after gtest's random
// seed, and writes its INI file there in section CONFIG.
class IniValue : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("ondrel-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // Clearing first removes whatever an earlier run with the same seed left behind, so
        // create_directories makes a new folder and the assertion holds.
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Ini() const { return folder_ / "KestruneCfg.ini"; }
    std::string Read() const {
        std::ifstream in(Ini(), std::ios::binary);
        // A file that cannot be opened reads as "<missing>", which equals no expected content.
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    void Write(const std::string& bytes) const { std::ofstream(Ini(), std::ios::binary) << bytes; }
    // The key defaults to CUSTOMER_KEY, so most tests name only the value; the result is that of
    // WritePrivateIniValue.
    bool Set(std::u16string_view value, std::u16string_view key = u"CUSTOMER_KEY") const {
        return WritePrivateIniValue(Ini().u16string(), u"CONFIG", key, value);
    }

    fs::path folder_;
};

TEST_F(IniValue, CreatesTheFileThenReplacesTheOneValue) {
    ASSERT_TRUE(Set(u"ABCD"));
    EXPECT_EQ(Read(), "[CONFIG]\r\nCUSTOMER_KEY=ABCD\r\n");
    ASSERT_TRUE(Set(u"EF01"));
    EXPECT_EQ(Read(), "[CONFIG]\r\nCUSTOMER_KEY=EF01\r\n");
}

// The expected text is the input with only the CUSTOMER_KEY value changed, so comments,
// neighbouring keys and other sections must survive byte for byte.
TEST_F(IniValue, KeepsEveryOtherLine) {
    Write("; Kestrune\r\n[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=OLD\r\nZ=3\r\n[OTHER]\r\nA=1\r\n");
    ASSERT_TRUE(Set(u"NEW"));
    EXPECT_EQ(Read(),
              "; Kestrune\r\n[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=NEW\r\nZ=3\r\n[OTHER]\r\nA=1\r\n");
}

// Every backslash becomes a forward slash, and the write must still reach the file that Read
// opens.
TEST_F(IniValue, PathsWithForwardSlashesReachTheSameFile) {
    std::u16string path = Ini().u16string();
    for (char16_t& c : path)
        if (c == u'\\') c = u'/';
    ASSERT_TRUE(WritePrivateIniValue(path, u"CONFIG", u"CUSTOMER_KEY", u"ABCD"));
    EXPECT_EQ(Read(), "[CONFIG]\r\nCUSTOMER_KEY=ABCD\r\n");
}

// What the system would write as it stands and so add lines of its own is refused, as on Linux.
TEST_F(IniValue, RefusesLineEndsAndBrokenNames) {
    // Each refused call must leave the file as it was, which the last Read compares with this
    // text.
    const std::string before = "[CONFIG]\r\nCUSTOMER_KEY=OLD\r\n";
    Write(before);
    EXPECT_FALSE(Set(u"NEW\r\n[INJECTED]"));
    EXPECT_FALSE(Set(u"NEW\n"));
    EXPECT_FALSE(Set(u"NEW", u"A=B"));
    EXPECT_FALSE(Set(u"NEW", u"  "));
    EXPECT_FALSE(WritePrivateIniValue(Ini().u16string(), u"CON]FIG", u"K", u"V"));
    EXPECT_EQ(Read(), before);
}

// The folder "missing" is never created, so the file cannot be written there and the call must
// return false.
TEST_F(IniValue, ReportsAFileItCannotWrite) {
    EXPECT_FALSE(WritePrivateIniValue((folder_ / "missing" / "KestruneCfg.ini").u16string(),
                                      u"CONFIG", u"K", u"V"));
}

}  // namespace
