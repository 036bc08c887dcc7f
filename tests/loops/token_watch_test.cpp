// Token watch passes and the read step, run one by one against scripted readers and library.
#include <gtest/gtest.h>

#include "loops/loops.h"
#include "tests/loops/scripted_stack.h"
#include "tests/support/fake_window.h"

namespace {

class TokenWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        g_watchState = 1;
        g_readerName.Set(u"Alpha");
        g_readPending = 1;
        g_burnPending = 1;
    }
    void TearDown() override {
        g_watchState = 0;
        g_readerName.Set(std::u16string());
    }
    std::u16string serial() { return d.state.m_strSerial.Get(); }
    std::u16string clock() { return d.state.m_strTime.Get(); }

    ScriptedPcsc readers;
    ScriptedTokenLibrary library;
    FakeDialog d;
};

TEST_F(TokenWatch, ReadsEachPlacementOnceAndClearsWhenLifted) {
    TokenWatchThread(d.dlg);  // empty reader
    EXPECT_EQ(serial(), u"");
    EXPECT_EQ(ScriptedTokenLibrary::reads(), 0);

    readers.LayToken(u"Alpha");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"1234567890");
    EXPECT_EQ(clock(), u"2026-12-11 15:00:00");
    EXPECT_EQ(g_readPending.load(), 0);
    EXPECT_EQ(ScriptedTokenLibrary::lastReader(), "Alpha");

    TokenWatchThread(d.dlg);
    TokenWatchThread(d.dlg);
    EXPECT_EQ(ScriptedTokenLibrary::reads(), 1);
    EXPECT_EQ(serial(), u"1234567890");  // stays while the token lies there

    g_burnPending = 0;  // as after a burn attempt
    readers.LiftToken(u"Alpha");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"");
    EXPECT_EQ(clock(), u"");
    EXPECT_EQ(g_readPending.load(), 1);
    EXPECT_EQ(g_burnPending.load(), 1);

    readers.LayToken(u"Alpha");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(ScriptedTokenLibrary::reads(), 2);

    // Every pass drops what an earlier one left behind and its own connection.
    EXPECT_EQ(readers.releases(), 2 * int(readers.connectedNames().size()));
    EXPECT_EQ(readers.connectedNames(), Texts(6, u"Alpha"));
}

// A refresh is posted when a pass changed the serial or the clock, and only then.
TEST_F(TokenWatch, PostsARefreshOnlyWhenTheDisplayChanged) {
    auto refreshesOfAPass = [&] {
        const int before = d.ui.updatesPosted();
        TokenWatchThread(d.dlg);
        return d.ui.updatesPosted() - before;
    };
    EXPECT_EQ(refreshesOfAPass(), 0) << "no token, nothing shown";
    readers.LayToken(u"Alpha");
    ScriptedTokenLibrary::Answer(5, "", "");
    EXPECT_EQ(refreshesOfAPass(), 0) << "a failed read, nothing shown";
    ScriptedTokenLibrary::Answer(0, "777", "noon");
    EXPECT_EQ(refreshesOfAPass(), 1) << "read";
    EXPECT_EQ(refreshesOfAPass(), 0) << "the token stays";
    readers.LiftToken(u"Alpha");
    EXPECT_EQ(refreshesOfAPass(), 1) << "lifted";
    EXPECT_EQ(refreshesOfAPass(), 0) << "still no token";
}

// A listing that fails for a moment (pcscd starting again) while the token stays on the reader
// leaves its display to the running watch loop: the serial number stays shown, for an armed burn
// to find, and the token is not read again.
TEST_F(TokenWatch, AListingThatFailsForAMomentLeavesTheTokenShown) {
    readers.LayToken(u"Alpha");
    TokenWatchThread(d.dlg);
    ASSERT_EQ(serial(), u"1234567890");
    readers.SetListing(-1, u"");
    ReaderMonitorThread(d.dlg);
    EXPECT_EQ(serial(), u"1234567890");
    EXPECT_EQ(clock(), u"2026-12-11 15:00:00");

    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"1234567890");
    EXPECT_EQ(ScriptedTokenLibrary::reads(), 1);
}

TEST_F(TokenWatch, FailedReadIsRetriedWhileTheTokenStays) {
    readers.LayToken(u"Alpha");
    ScriptedTokenLibrary::Answer(5, "999", "stale");
    d.state.m_strSerial.Set(u"old");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"");
    EXPECT_EQ(clock(), u"");
    EXPECT_EQ(g_readPending.load(), 1);

    ScriptedTokenLibrary::Answer(0, "777", "noon");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"777");
    EXPECT_EQ(ScriptedTokenLibrary::reads(), 2);
}

TEST_F(TokenWatch, WithoutTheLibraryTheReadFailsWithoutACall) {
    g_tokenApi = {};
    readers.LayToken(u"Alpha");
    d.state.m_strSerial.Set(u"old");
    TokenWatchThread(d.dlg);
    EXPECT_EQ(serial(), u"");
    EXPECT_EQ(g_readPending.load(), 1);
    EXPECT_EQ(ReadSerialAndTime(u"Alpha", d.dlg), 0);
    EXPECT_GT(d.ui.updatesPosted(), 0);
}

TEST_F(TokenWatch, ReadStepStaysInsideAreasFilledToTheBrim) {
    const std::string fullSerial(32, 'S');
    const std::string fullClock(64, 'C');
    ScriptedTokenLibrary::Answer(0, fullSerial, fullClock);
    EXPECT_EQ(ReadSerialAndTime(u"Alpha", d.dlg), 1);
    EXPECT_EQ(serial(), std::u16string(32, u'S'));
    EXPECT_EQ(clock(), std::u16string(64, u'C'));
}

TEST_F(TokenWatch, StopRequestEndsTheLoopBeforeTouchingTheReader) {
    g_watchState = 2;
    EXPECT_EQ(TokenWatchThread(d.dlg), 0);
    EXPECT_EQ(g_watchState.load(), 0);
    EXPECT_EQ(readers.releases(), 0);
    EXPECT_TRUE(readers.connectedNames().empty());
}

}  // namespace
