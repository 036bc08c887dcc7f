#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "exports/appending_document.h"
#include "tests/exports/temp_folder.h"

namespace {

TEST(AppendingDocument, WholeAfterEveryEntry) {
    TempFolder folder;
    const std::string path = folder / "doc.xml";
    AppendingDocument document;
    std::string error;
    ASSERT_TRUE(document.Create(path, "<list>", "</list>\n", error)) << error;
    EXPECT_EQ(ReadWhole(path), "<list></list>\n");
    ASSERT_TRUE(document.Append("<a/>", error)) << error;
    EXPECT_EQ(ReadWhole(path), "<list><a/></list>\n");
    // A shorter entry after a longer one: nothing of the old tail may be left behind.
    ASSERT_TRUE(document.Append("<bbbbbbbbbbbb/>", error)) << error;
    ASSERT_TRUE(document.Append("<c/>", error)) << error;
    EXPECT_EQ(ReadWhole(path), "<list><a/><bbbbbbbbbbbb/><c/></list>\n");
}

// An earlier export is never overwritten, and a document that could not be created takes no
// entries.
TEST(AppendingDocument, RefusesAnExistingFile) {
    TempFolder folder;
    const std::string path = folder / "earlier.json";
    WriteWhole(path, "earlier secrets");
    AppendingDocument document;
    std::string error;
    EXPECT_FALSE(document.Create(path, "[", "]", error));
    EXPECT_NE(error.find("earlier.json"), std::string::npos) << error;
    EXPECT_FALSE(document.Append("1", error));
    EXPECT_EQ(ReadWhole(path), "earlier secrets");

    EXPECT_FALSE(document.Create(folder / "no/such/folder.json", "[", "]", error));
}

#ifndef _WIN32
// The file holds secrets: its owner's alone, whatever the umask allows.
TEST(AppendingDocument, NewFileIsReadableByItsOwnerOnly) {
    TempFolder folder;
    const mode_t previous = umask(0);
    AppendingDocument document;
    std::string error;
    const bool created = document.Create(folder / "secret.xml", "<a>", "</a>", error);
    umask(previous);
    ASSERT_TRUE(created) << error;
    struct stat status {};
    ASSERT_EQ(stat((folder / "secret.xml").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

}  // namespace
