// The loops between passes, on a stack that reports every change: they make a pass when there
// is news, keep the 50 ms pace where only a new look tells, and every wake reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "burn/burn_procedure.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/loops/scripted_stack.h"
#include "tests/support/fake_window.h"

namespace {

using namespace std::chrono_literals;

// The waits here have no time-out: what the loops do not get woken for, they never see.
class WaitingLoops : public ::testing::Test {
  protected:
    void SetUp() override {
        readers.ReportChanges();
        d.ui.ComboInsert(IDC_READERS, 0, u"Alpha");
        readers.SetListing(0, u"Alpha[E]");
        g_readPending = 1;  // as start-up leaves them
        g_burnPending = 1;
    }
    void TearDown() override {
        StopLoops(d.dlg);
        d.state.m_bBurning = 0;
        g_readerName.Set({});
    }
    void Connect() {
        d.ui.SelectComboEntry(IDC_READERS, 0);
        OnConnect(d.dlg);
    }
    int passes() { return int(readers.connectedNames().size()); }
    // Passes made while nothing happens.
    int PassesWhileIdle() {
        const int before = passes();
        std::this_thread::sleep_for(200ms);
        return passes() - before;
    }

    ScriptedPcsc readers;
    ScriptedTokenLibrary library;
    FakeDialog d;
};

TEST_F(WaitingLoops, TheWatchMakesAPassOnlyWhenATokenComesOrGoes) {
    Connect();
    ASSERT_TRUE(WaitFor([&] { return readers.watchWaits() == 1; }));
    EXPECT_EQ(PassesWhileIdle(), 0);

    for (int placement = 1; placement <= 2; ++placement) {
        readers.LayToken(u"Alpha");
        ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.Get() == u"1234567890"; }));
        EXPECT_EQ(PassesWhileIdle(), 0);
        EXPECT_EQ(ScriptedTokenLibrary::reads(), placement);
        readers.LiftToken(u"Alpha");
        ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.IsEmpty(); }));
    }
}

TEST_F(WaitingLoops, AFailedReadIsTriedAgainAtThePaceWhileTheTokenStays) {
    ScriptedTokenLibrary::Answer(-1, "", "");
    Connect();
    readers.LayToken(u"Alpha");
    ASSERT_TRUE(WaitFor([&] { return ScriptedTokenLibrary::reads() >= 3; }));
    EXPECT_TRUE(d.state.m_strSerial.IsEmpty());

    ScriptedTokenLibrary::Answer(0, "1234567890", "2026-12-11 15:00:00");
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.Get() == u"1234567890"; }));
    const int reads = ScriptedTokenLibrary::reads();
    EXPECT_EQ(PassesWhileIdle(), 0);
    EXPECT_EQ(ScriptedTokenLibrary::reads(), reads);
}

// The burn procedure has no token library here, so the attempt fails; that it was made at all,
// and disarmed, is what shows the wake.
TEST_F(WaitingLoops, ArmingWhileATokenLiesThereWakesTheWatchToBurnIt) {
    readers.LayToken(u"Alpha");
    Connect();
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.Get() == u"1234567890"; }));
    ASSERT_TRUE(WaitFor([&] { return readers.watchWaits() >= 1; }));
    EXPECT_EQ(g_burnPending.load(), 1);

    d.ui.SetText(IDC_SEED, u"GEZDGNBVGY3TQOJQ");
    OnBurnSeed(d.dlg);
    ASSERT_EQ(d.state.m_bBurning.load(), 1);
    EXPECT_TRUE(WaitFor([&] { return g_burnPending.load() == 0; }));
    EXPECT_EQ(d.state.m_bBurning.load(), 0);
}

TEST_F(WaitingLoops, ConnectAndTheCloseEndLoopsThatWait) {
    StartReaderMonitor(d.dlg);
    Connect();
    ASSERT_TRUE(WaitFor([&] { return readers.watchWaits() == 1; }));

    d.ui.ComboInsert(IDC_READERS, 1, u"Beta");
    readers.SetListing(0, u"Alpha[E]Beta[E]");
    ASSERT_TRUE(WaitFor([&] { return d.ui.ComboCount(IDC_READERS) == 2; }));
    d.ui.SelectComboEntry(IDC_READERS, 1);
    OnConnect(d.dlg);
    EXPECT_EQ(d.ui.messages(), Texts(2, u"Successful operation!"));
    EXPECT_TRUE(WaitFor([&] { return std::ranges::count(readers.connectedNames(), u"Beta") > 0; }));

    StopLoops(d.dlg);
    EXPECT_EQ(g_watchState.load(), 0);
}

TEST_F(WaitingLoops, TheMonitorListsWhenTheReaderSetChanges) {
    StartReaderMonitor(d.dlg);
    ASSERT_TRUE(WaitFor([&] { return readers.lists() >= 1; }));
    std::this_thread::sleep_for(100ms);
    const int lists = readers.lists();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(readers.lists(), lists);

    readers.SetListing(0, u"Alpha[E]Gamma[E]");
    EXPECT_TRUE(WaitFor([&] { return d.ui.ComboCount(IDC_READERS) == 2; }));
    readers.SetListing(-1, u"");
    EXPECT_TRUE(WaitFor([&] { return d.ui.ComboCount(IDC_READERS) == 0; }));
}

}  // namespace
