// The W calls of WinSCard as the reader access makes them. What holds with and without a
// resource manager (Wine has none that reaches pcsc-lite).
#include <gtest/gtest.h>

#include "token/pcsc_readers.h"

namespace {

TEST(ReaderAccess, AnUnknownReaderIsNoConnectionAndReleaseLeavesNoHandles) {
    ReleaseReader();  // as at start-up: nothing connected
    EXPECT_EQ(g_hCard, 0);
    EXPECT_EQ(g_hContext, 0);

    EXPECT_EQ(ConnectReaderNamed(L"Ondrel No Such Reader 00 00"), -1);
    EXPECT_EQ(g_hCard, 0);
    ReleaseReader();
    EXPECT_EQ(g_hCard, 0);
    EXPECT_EQ(g_hContext, 0);
}

TEST(ReaderAccess, AFailedListingAddsNoNames) {
    std::vector<ReaderName> names = {L"kept"};
    const int result = ListReaderNames(names);
    if (result == 0) GTEST_SKIP() << "a resource manager with readers answered";
    EXPECT_EQ(result, -1);
    EXPECT_EQ(names, std::vector<ReaderName>{L"kept"});
}

}  // namespace
