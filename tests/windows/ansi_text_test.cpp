// Text towards and from the token library in the ANSI code page.
#include "token/ansi_text.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(AnsiText, EmptyAndNullTexts) {
    EXPECT_EQ(WideToAnsi(u""), std::string());
    EXPECT_EQ(AnsiToWide(""), u"");
    EXPECT_EQ(AnsiToWide(nullptr), u"");
}

// The expected bytes are those of code page 1252, which Wine and Western Windows systems use.
TEST(AnsiText, BothWaysInCodePage1252) {
    if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
    struct Case {
        std::u16string wide;
        std::string ansi;
        std::u16string back;
    };
    const Case cases[] = {
        {u"ACS ACR122U PICC Interface 00 00", "ACS ACR122U PICC Interface 00 00",
         u"ACS ACR122U PICC Interface 00 00"},
        {u"Leseger\u00e4t \u20ac", "Leseger\xe4t \x80", u"Leseger\u00e4t \u20ac"},
        // Outside the code page: its default character, and so a different name.
        {u"\u8bfb\u5361\u5668 1", "??? 1", u"??? 1"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> ansi = WideToAnsi(c.wide);
        ASSERT_TRUE(ansi.has_value());
        EXPECT_EQ(*ansi, c.ansi);
        EXPECT_EQ(AnsiToWide(ansi->c_str()), c.back);
    }
}

}  // namespace
