// The seam through which the loops' tests replace the PC/SC operations.
#include <gtest/gtest.h>

#include "tests/support/scripted_readers.h"

namespace {

TEST(ReaderSeamTest, ScriptedOperationsReplaceTheRealOnesUntilDestroyed) {
    // The address is taken before the scripted object exists, so the last check can show the real
    // operations are back.
    ReaderAccess* real = &Readers();
    {
        ScriptedReaders scripted;
        EXPECT_EQ(&Readers(), &scripted);
        scripted.SetReaders({u"A", u"B"});
        // The queued listing of -1 and empty text answers the first List call; the next List call
        // lists the set readers.
        scripted.QueueListing(-1, u"");
        scripted.SetToken(u"B", true);

        std::u16string text;
        EXPECT_EQ(Readers().List(text), -1);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(Readers().List(text), 0);
        EXPECT_EQ(text, u"A[E]B[E]");
        EXPECT_EQ(Readers().Connect(u"A"), -1);
        EXPECT_NE(Readers().Connect(u"B"), -1);
        Readers().Release();
        // Calls are counted whether they fail or not: two listings and two connects, one of which
        // failed.
        EXPECT_EQ(scripted.ListCalls(), 2);
        EXPECT_EQ(scripted.ConnectCalls(), 2);
        EXPECT_EQ(scripted.ReleaseCalls(), 1);
        EXPECT_EQ(scripted.LastConnected(), u"B");
    }
    EXPECT_EQ(&Readers(), real) << "the real operations are back";
}

}  // namespace
