// The waits of the reader monitor and the token watch (ReaderEvents) as the Windows program makes
// them under Wine, through the test winscard.dll: they wait for news instead of falling back to
// the 50 ms pace, end when woken, and end when a token comes or goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/bench_env.h"
#include "token/reader_events.h"

namespace {

using namespace std::chrono_literals;
using wine_bench::ReaderW;
using Clock = std::chrono::steady_clock;

template <typename Wait>
std::chrono::milliseconds Timed(Wait wait, ReaderWait& result) {
    const auto start = Clock::now();
    result = wait();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(ReaderWaitsUnderWine, WaitUntilWokenOrTimedOut) {
    ReaderEvents monitor, watch;
    const std::vector<ReaderName> readers = {ReaderW(0), ReaderW(1)};
    ReaderWait result = ReaderWait::Failed;

    // Nothing changes: each wait lasts its whole time.
    EXPECT_GE(Timed([&] { return monitor.WaitForReaderSet(readers, 600ms); }, result), 550ms);
    EXPECT_EQ(result, ReaderWait::TimedOut);
    EXPECT_GE(Timed([&] { return watch.WaitForReader(ReaderW(0), true, 600ms); }, result), 550ms);
    EXPECT_EQ(result, ReaderWait::TimedOut);
    EXPECT_GE(Timed([&] { return watch.WaitForReader(ReaderW(1), false, 600ms); }, result), 550ms);
    EXPECT_EQ(result, ReaderWait::TimedOut);

    // Woken from another thread in the middle of a long wait.
    for (ReaderEvents* events : {&monitor, &watch}) {
        std::thread waker([events] {
            std::this_thread::sleep_for(500ms);
            events->Wake();
        });
        const auto waited = Timed(
            [&] {
                return events == &monitor ? monitor.WaitForReaderSet(readers, 20s)
                                          : watch.WaitForReader(ReaderW(1), false, 20s);
            },
            result);
        waker.join();
        EXPECT_EQ(result, ReaderWait::Woken);
        EXPECT_LT(waited, 5s);
    }
}

// The script lays a token on the second reader, and lifts it, as the marker files appear: the
// other tests find that reader empty.
TEST(ReaderWaitsUnderWine, TokenLaidOnOrLiftedEndsTheWatchsWait) {
    const std::string signal = wine_bench::Env("ONDREL_WINE_SIGNAL");
    ASSERT_FALSE(signal.empty()) << "run through tests/wine/wine_bench_test.sh";
    ReaderEvents watch;
    ReaderWait result = ReaderWait::Failed;
    // The wait learns the empty reader first.
    EXPECT_GE(Timed([&] { return watch.WaitForReader(ReaderW(1), false, 300ms); }, result), 250ms);
    ASSERT_EQ(result, ReaderWait::TimedOut);

    const struct {
        const char* marker;
        bool tokenSeen;  // what the watch saw before
    } steps[] = {{"/place", false}, {"/lift", true}};
    for (const auto& [marker, tokenSeen] : steps) {
        ASSERT_TRUE(std::ofstream(signal + marker).good());
        const auto waited =
            Timed([&] { return watch.WaitForReader(ReaderW(1), tokenSeen, 20s); }, result);
        EXPECT_EQ(result, ReaderWait::Changed) << marker;
        EXPECT_LT(waited, 10s) << marker;
    }
}

}  // namespace
