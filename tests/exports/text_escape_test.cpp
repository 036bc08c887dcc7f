#include "exports/text_escape.h"

#include <gtest/gtest.h>

#include "exports/base64.h"

namespace {

TEST(TextEscape, HostileTextsStayInsideTheirElementOrString) {
    const struct {
        std::string text, xml, json;
    } cases[] = {
        {"4172021000001", "4172021000001", "4172021000001"},
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;", "a<b>&\\\"c'"},
        {"</SerialNo><x>", "&lt;/SerialNo&gt;&lt;x&gt;", "</SerialNo><x>"},
        {"\",\"secretKey\":\"X", "&quot;,&quot;secretKey&quot;:&quot;X",
         "\\\",\\\"secretKey\\\":\\\"X"},
        {"back\\slash", "back\\slash", "back\\\\slash"},
        {"tab\tline\nret\r", "tab&#9;line&#10;ret&#13;", "tab\\tline\\nret\\r"},
        // XML 1.0 cannot carry most control characters at all, not even as references.
        {std::string("nul\0bel\x07", 8),
         "nul\xEF\xBF\xBD"
         "bel\xEF\xBF\xBD",
         "nul\\u0000bel\\u0007"},
        {"Zürich €", "Zürich €", "Zürich €"},
        // Broken UTF-8 (a stray continuation byte, a cut sequence, an overlong slash) becomes
        // U+FFFD, so that no parser meets bytes it must refuse.
        {"a\x80z", "a\xEF\xBF\xBDz", "a\xEF\xBF\xBDz"},
        {"\xC3", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // U+FFFF is no XML character.
        {"x\xEF\xBF\xBF", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlEscaped(c.text), c.xml) << c.text;
        EXPECT_EQ(JsonEscaped(c.text), c.json) << c.text;
    }
}

TEST(Base64, MatchesRfc4648) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);
}

}  // namespace
