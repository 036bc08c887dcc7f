// The key file that the key dialog writes, read back by the command line, and the clock texts that
// set-time takes.
#include <gtest/gtest.h>

#include "cli/time_text.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "keys/customer_key_file.h"
#include "keys/program_folder.h"
#include "keys/sm4.h"
#include "tests/support/test_files.h"

namespace {

// Already upper case, so the first test's round trip expects this key back unchanged, while the
// lower-case key it also saves is expected back changed.
const std::u16string kKey = u"00112233445566778899AABBCCDDEEFF";

class KeyFile : public ::testing::Test {
  protected:
    // Order matters: the folder must exist, the fixed storage key must be in place before any save
    // or read, and the program folder must point at the temporary one so that File() names the
    // file that SaveCustomerKey writes.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        SetStorageKey();
        OverrideProgramFolder(folder_.path());
    }
    // Clearing the override means a later test cannot write into this fixture's folder after it is
    // removed.
    void TearDown() override { OverrideProgramFolder({}); }

    std::u16string File() const { return folder_.filePath(u"KestruneCfg.ini"); }
    // What the key dialog would write for key, as the value's line.
    std::string Enciphered(const std::u16string& key) {
        EXPECT_EQ(SaveCustomerKey(key), 1);
        const std::string bytes = ReadFileBytes(File());
        // "CUSTOMER_KEY=" is 13 characters, so at + 13 is the first digit of the value; a missing
        // name gives an empty string instead of a bad substr, and the size check in the caller
        // then fails.
        const size_t at = bytes.find("CUSTOMER_KEY=");
        return at == std::string::npos ? std::string() : bytes.substr(at + 13, 32);
    }

    TempFolder folder_;
};

TEST_F(KeyFile, KeyTheKeyDialogSavedIsReadBackInUpperCase) {
    // The dialog takes a key in the case typed; the file holds its bytes.
    std::u16string key;
    std::string error;
    // Each pass saves and then reads back, so the read always sees the key just saved in that
    // pass.
    for (const std::u16string& typed :
         {kKey, std::u16string(u"0123456789abcdef0123456789abcdef")}) {
        SCOPED_TRACE(Utf16ToUtf8(typed));
        ASSERT_EQ(SaveCustomerKey(typed), 1);
        ASSERT_TRUE(ReadCustomerKeyFile(File(), key, error)) << error;
        // For the lower-case key this expects "0123456789ABCDEF0123456789ABCDEF"; for kKey,
        // AsciiUpper changes nothing.
        EXPECT_EQ(key, AsciiUpper(typed));
    }
}

// The expected key is the real value under " [ config ] ", so the reader must skip the [OTHER]
// section and the ';' line, ignore blanks and case in the section and key names, and keep the
// first match over the later [CONFIG] line of 32 '1' digits.
TEST_F(KeyFile, ValueIsFoundAmongOtherLinesAsTheIniWriterNamesIt) {
    const std::string value = Enciphered(kKey);
    ASSERT_EQ(value.size(), 32u);
    std::u16string key;
    std::string error;
    // A byte-order mark, CR LF, other sections and keys, blanks and case in the names, a comment.
    ASSERT_TRUE(WriteFileBytes(
        File(), "\xEF\xBB\xBF[OTHER]\r\nCUSTOMER_KEY=" + std::string(32, 'F') +
                    "\r\n; CUSTOMER_KEY=" + std::string(32, '0') +
                    "\r\n [ config ] \r\nNAME=x\r\n  customer_key = " + value +
                    " \r\n[CONFIG]\r\nCUSTOMER_KEY=" + std::string(32, '1') + "\r\n"));
    ASSERT_TRUE(ReadCustomerKeyFile(File(), key, error)) << error;
    EXPECT_EQ(key, kKey);
}

// Each case starts with the file removed; "too large" puts a valid key line first, so the file is
// refused for its size and not for its content.
TEST_F(KeyFile, FileWithoutAKeyIsRefusedWithItsName) {
    const std::string value = Enciphered(kKey);
    struct Case {
        const char* what;
        std::string bytes;  // "<none>": no file at all
        const char* message;
    };
    const Case cases[] = {
        {"no file", "<none>", "cannot open the key file"},
        {"empty", "", "holds no CUSTOMER_KEY"},
        {"other section", "[OTHER]\nCUSTOMER_KEY=" + value + "\n", "holds no CUSTOMER_KEY"},
        {"commented out", "[CONFIG]\n;CUSTOMER_KEY=" + value + "\n", "holds no CUSTOMER_KEY"},
        {"a digit short", "[CONFIG]\nCUSTOMER_KEY=" + value.substr(1) + "\n", "32 hex digits"},
        {"not hex", "[CONFIG]\nCUSTOMER_KEY=" + value.substr(1) + "G\n", "32 hex digits"},
        {"34 digits", "[CONFIG]\nCUSTOMER_KEY=" + value + "00\n", "32 hex digits"},
        {"too large", "[CONFIG]\nCUSTOMER_KEY=" + value + "\n" + std::string(70000, ';'),
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is not an error, so the first case also starts clean.
        std::filesystem::remove(folder_.fsPath() / "KestruneCfg.ini");
        if (c.bytes != "<none>") {
            ASSERT_TRUE(WriteFileBytes(File(), c.bytes));
        }
        // Preset so that every refusal is shown to leave the output key untouched.
        std::u16string key = u"unchanged";
        std::string error;
        EXPECT_FALSE(ReadCustomerKeyFile(File(), key, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Besides the case's own message, each error must also name the file's full path.
        EXPECT_NE(error.find(Utf16ToUtf8(File())), std::string::npos) << error;
        EXPECT_EQ(key, u"unchanged");
    }
}

// Each field must be zero-padded and separated by '/' with nothing around it; dates must exist, so
// 2024/02/29 passes while 2023/02/29 and April 31 fail, and hour 24, minute 60 and second 60 fail
// too.
TEST(ClockText, RealTimesOfTheFieldsFormOnly) {
    for (const char* good : {"2031/05/06/07/08/09", "2024/02/29/23/59/59", "1970/01/01/00/00/00",
                             "2100/01/01/00/00/00"})
        EXPECT_TRUE(IsClockText(good)) << good;
    for (const char* bad :
         {"", "2031/5/6/7/8/9", "2031/05/06 07:08:09", " 2031/05/06/07/08/09",
          "2031/05/06/07/08/09 ", "2031-05-06-07-08-09", "31/05/06/07/08/09", "2031/05/06/07/08",
          "2031/05/06/07/08/09/10", "2023/02/29/00/00/00", "2031/13/01/00/00/00",
          "2031/00/01/00/00/00", "2031/04/31/00/00/00", "2031/05/06/24/00/00",
          "2031/05/06/07/60/00", "2031/05/06/07/08/60", "+031/05/06/07/08/09"})
        EXPECT_FALSE(IsClockText(bad)) << bad;
}

}  // namespace
