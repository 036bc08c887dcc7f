/*
 * Checks WriteIniValue against files laid out in a temporary folder: each test writes the file's
 * bytes as they stand, calls the writer once, and compares the whole resulting file byte for byte,
 * so line ends, comments and neighbouring sections are checked along with the value.
 */
#include "keys/ini_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace {

std::string ReadAll(const std::u16string& path) {
    return ReadFileBytes(path);
}

// Kept void because gtest's ASSERT macros return from the enclosing function; a failed write ends
// only this helper, and the test goes on.
void WriteAll(const std::u16string& path, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

TEST(IniWriter, CreatesAMissingFile) {
    TempFolder dir;
    const std::u16string path = dir.filePath(u"KestruneCfg.ini");
    EXPECT_TRUE(WriteIniValue(path, u"CONFIG", u"CUSTOMER_KEY", u"ABCD"));
    EXPECT_EQ(ReadAll(path), "[CONFIG]\r\nCUSTOMER_KEY=ABCD\r\n");
}

TEST(IniWriter, ChangesOnlyTheOneValue) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // In these cases the written line always takes the given names and a CRLF end, whatever the
    // old line looked like, while every other line keeps its bytes, including bare "\n" ends.
    const Case cases[] = {
        {"replaced in place, names without regard to case or blanks",
         "; settings\r\n[Other]\r\nCUSTOMER_KEY=keep\r\n [config] \r\nMODE=2\r\n"
         "  customer_key = OLD\r\nZ=3\n\n[LAST]\r\nX=1",
         "; settings\r\n[Other]\r\nCUSTOMER_KEY=keep\r\n [config] \r\nMODE=2\r\n"
         "CUSTOMER_KEY=NEW\r\nZ=3\n\n[LAST]\r\nX=1"},
        {"only the first of two such keys", "[CONFIG]\r\nCUSTOMER_KEY=1\r\nCUSTOMER_KEY=2\r\n",
         "[CONFIG]\r\nCUSTOMER_KEY=NEW\r\nCUSTOMER_KEY=2\r\n"},
        {"a commented-out key is not the key", "[CONFIG]\r\n;CUSTOMER_KEY=old\r\n",
         "[CONFIG]\r\n;CUSTOMER_KEY=old\r\nCUSTOMER_KEY=NEW\r\n"},
        {"key added after the section's last line, before its blank lines",
         "[CONFIG]\r\nMODE=2\r\n\r\n[NEXT]\r\nY=1\r\n",
         "[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=NEW\r\n\r\n[NEXT]\r\nY=1\r\n"},
        {"key added to a last section without a line end", "[CONFIG]\r\nMODE=2",
         "[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=NEW\r\n"},
        {"section added at the end", "[A]\nB=1", "[A]\nB=1\r\n[CONFIG]\r\nCUSTOMER_KEY=NEW\r\n"},
        {"empty file", "", "[CONFIG]\r\nCUSTOMER_KEY=NEW\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no case sees the file another case left.
        TempFolder dir;
        const std::u16string path = dir.filePath(u"KestruneCfg.ini");
        WriteAll(path, c.before);
        EXPECT_TRUE(WriteIniValue(path, u"CONFIG", u"CUSTOMER_KEY", u"NEW"));
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST(IniWriter, ReportsAFileItCannotWrite) {
    TempFolder dir;
    EXPECT_FALSE(WriteIniValue(dir.filePath(u"missing/KestruneCfg.ini"), u"CONFIG", u"K", u"V"));
    // A folder in the file's place is neither read nor replaced.
    ASSERT_TRUE(std::filesystem::create_directory(dir.fsPath() / "KestruneCfg.ini"));
    // A path that names a folder must make the write fail, and is_empty then shows nothing was
    // created inside that folder.
    EXPECT_FALSE(WriteIniValue(dir.filePath(u"KestruneCfg.ini"), u"CONFIG", u"K", u"V"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.fsPath() / "KestruneCfg.ini"));
}

}  // namespace
