// The open-file dialog's filter and result, converted between the logic's and Win32's forms.
#include "app/win32/open_file_dialog.h"

#include <gtest/gtest.h>

namespace {

// Each bar becomes a zero unit and a double bar ends the list, so the pairs after it are dropped.
// A name without patterns is dropped too. Missing closing bars still give the double zero, and an
// empty filter gives one zero.
TEST(OpenFileDialog, PipeFilterBecomesZeroSeparatedPairs) {
    struct Case {
        std::u16string pipe;
        std::u16string converted;
    };
    using namespace std::string_literals;
    // The expected values use the s suffix so that they are std::u16string with their embedded
    // zeros kept; a plain literal would stop at its first zero.
    const Case cases[] = {
        {u"Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|All Files (*.*)|*.*||",
         u"Txt Files (*.txt)\0*.txt\0Dll Files(*.dll)\0*.dll\0All Files (*.*)\0*.*\0\0"s},
        {u"Seeds|*.txt;*.csv", u"Seeds\0*.txt;*.csv\0\0"s},  // without the closing bars
        {u"Seeds|*.txt|Orphan||", u"Seeds\0*.txt\0\0"s},     // a name without patterns
        {u"Seeds|*.txt||Ignored|*.x||", u"Seeds\0*.txt\0\0"s},
        {u"", u"\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertFileFilter(c.pipe), c.converted);
}

// A folder followed by zero-separated names is joined to the first name with a backslash. A folder
// that already ends in one, as "C:\\", gets none added, and a string with no zero is taken whole.
TEST(OpenFileDialog, OnePathFromASingleOrMultipleSelection) {
    using namespace std::string_literals;
    EXPECT_EQ(FirstSelectedPath(u"C:\\seeds\\a.txt\0\0\0"s), u"C:\\seeds\\a.txt");
    EXPECT_EQ(FirstSelectedPath(u"C:\\seeds\0a.txt\0b.txt\0\0"s), u"C:\\seeds\\a.txt");
    EXPECT_EQ(FirstSelectedPath(u"C:\\\0a.txt\0b.txt\0\0"s), u"C:\\a.txt");
    EXPECT_EQ(FirstSelectedPath(u"C:\\seeds\\a.txt"), u"C:\\seeds\\a.txt");
}

}  // namespace
