// Waiting for reader events against our pcscd with virtual readers and simulated tokens.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/support/token_bench.h"
#include "token/reader_events.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Before each test the fixture starts the daemon with one virtual reader and a token simulator for
// reader 0; `reader` keeps that reader's name for every wait below.
class ReaderEventsOnTheBench : public ::testing::Test {
  protected:
    // A fatal assertion in SetUp ends SetUp at once, and gtest then skips the test body, so no
    // test runs without a daemon or a simulator.
    void SetUp() override {
        ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
        // at(0) throws if the daemon lists no reader, rather than leaving `reader` empty.
        reader = bench.ReaderNames().at(0);
        token = bench.StartSimulator(0);
        ASSERT_NE(token, nullptr) << bench.LastError();
    }
    // Runs the wait on a thread of its own, as a loop does.
    std::future<ReaderWait> WaitForToken(bool tokenSeen, std::chrono::milliseconds timeout) {
        // launch::async forces a thread of its own, so the test thread stays free to lay on or
        // lift the token while the wait blocks; if an assertion ends the test early, the future's
        // destructor still blocks until this wait returns.
        return std::async(std::launch::async,
                          [=, this] { return events.WaitForReader(reader, tokenSeen, timeout); });
    }

    TokenBench bench;
    std::string reader;
    TokenSimulator* token = nullptr;
    ReaderEvents events;
};

TEST_F(ReaderEventsOnTheBench, LayingOnAndLiftingATokenEndTheWait) {
    // With no token and the caller saying it saw none, the wait has nothing to report and runs out
    // its 200 ms.
    EXPECT_EQ(events.WaitForReader(reader, false, 200ms), ReaderWait::TimedOut);

    auto laid = WaitForToken(false, 10s);
    // The pause lets the worker enter the wait, so the token is laid on while the wait is blocked
    // rather than before it starts.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(token->Place());
    // Five seconds is well under the 10 s time-out, so a ready future means the placement ended
    // the wait, not the clock.
    ASSERT_EQ(laid.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(laid.get(), ReaderWait::Changed);

    // Once the caller says it saw the token, the same placement is not reported a second time.
    EXPECT_EQ(events.WaitForReader(reader, true, 200ms), ReaderWait::TimedOut);
    auto lifted = WaitForToken(true, 10s);
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(token->Lift());
    ASSERT_EQ(lifted.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(lifted.get(), ReaderWait::Changed);
}

// A caller that saw no token while one lies there (it came between the look and the wait) looks
// again at once, and only once: a token that never answers must not make the caller spin.
TEST_F(ReaderEventsOnTheBench, ATokenTheCallerDidNotSeeEndsTheWaitOnce) {
    // WaitCard returns once the bench sees the card, so the token is already there when the waits
    // below start.
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(bench.WaitCard(0, true));
    EXPECT_EQ(events.WaitForReader(reader, false, 10s), ReaderWait::Changed);
    EXPECT_EQ(events.WaitForReader(reader, false, 10s), ReaderWait::Failed);
    // With the caller's view matching the reader again, the wait goes back to timing out.
    EXPECT_EQ(events.WaitForReader(reader, true, 200ms), ReaderWait::TimedOut);
}

TEST_F(ReaderEventsOnTheBench, WakeEndsEitherWaitAndIsNotLostBetweenWaits) {
    auto watching = WaitForToken(false, 30s);
    std::this_thread::sleep_for(200ms);
    // The time is taken just before Wake, so the check below measures how long the 30 s wait took
    // to notice it.
    const auto woken = Clock::now();
    events.Wake();
    ASSERT_EQ(watching.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(watching.get(), ReaderWait::Woken);
    EXPECT_LT(Clock::now() - woken, 1s);

    // [&] shares the fixture's bench and events with the worker thread; the reader names are read
    // on that thread.
    auto monitoring = std::async(std::launch::async,
                                 [&] { return events.WaitForReaderSet(bench.ReaderNames(), 30s); });
    std::this_thread::sleep_for(200ms);
    events.Wake();
    ASSERT_EQ(monitoring.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(monitoring.get(), ReaderWait::Woken);

    // A Wake with no wait running is kept: the next wait ends at once, and the one after runs out
    // its time, so one Wake ends one wait.
    events.Wake();
    EXPECT_EQ(events.WaitForReader(reader, false, 30s), ReaderWait::Woken);
    EXPECT_EQ(events.WaitForReader(reader, false, 100ms), ReaderWait::TimedOut);
}

TEST_F(ReaderEventsOnTheBench, ARestartedDaemonEndsTheWaitAndTheNextWaitsWork) {
    // The names are copied before the restart adds reader B, so the wait compares against the set
    // from before.
    const std::vector<std::string> before = bench.ReaderNames();
    EXPECT_EQ(events.WaitForReaderSet(before, 100ms), ReaderWait::TimedOut);
    auto monitoring =
        std::async(std::launch::async, [&] { return events.WaitForReaderSet(before, 30s); });
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(bench.RestartDaemon({"Ondrel Bench A", "Ondrel Bench B"})) << bench.LastError();
    ASSERT_EQ(monitoring.wait_for(5s), std::future_status::ready);
    // Any result but a time-out passes, since the check is only that the restart ended the wait.
    EXPECT_NE(monitoring.get(), ReaderWait::TimedOut);

    // A new context in the new daemon: the wait reports the token laid on.
    ReaderWait first = events.WaitForReader(reader, false, 100ms);
    // A single Failed is tolerated and the wait is tried once more; after that it must time out as
    // with no token.
    if (first == ReaderWait::Failed) first = events.WaitForReader(reader, false, 100ms);
    EXPECT_EQ(first, ReaderWait::TimedOut);
    auto laid = WaitForToken(false, 10s);
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(token->Place());
    ASSERT_EQ(laid.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(laid.get(), ReaderWait::Changed);
}

TEST_F(ReaderEventsOnTheBench, WithoutADaemonEveryWaitFailsAtOnce) {
    bench.StopDaemon();
    const auto start = Clock::now();
    // An empty set and a 10 s time-out: both waits must fail without waiting, so together they
    // take under 5 s.
    EXPECT_EQ(events.WaitForReaderSet({}, 10s), ReaderWait::Failed);
    EXPECT_EQ(events.WaitForReader(reader, false, 10s), ReaderWait::Failed);
    EXPECT_LT(Clock::now() - start, 5s);
}

}  // namespace
