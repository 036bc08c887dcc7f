// What the loops' tests rely on from the bench itself.
#include <gtest/gtest.h>

#include "dialog/text.h"
#include "tests/support/token_bench.h"
#include "token/reader_access.h"

namespace {

// Lays a token on reader 0, then restarts the daemon with two friendly names, which gives four
// readers; the simulator has to find the new daemon on its own and still show its token there.
TEST(TokenBenchTest, ALaidOnTokenIsSeenAgainAfterTheDaemonRestartsWithOtherReaders) {
    TokenBench bench;
    ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
    TokenSimulator* token = bench.StartSimulator(0, {"--placed"});
    ASSERT_NE(token, nullptr) << bench.LastError();
    ASSERT_TRUE(bench.WaitCard(0, true));

    ASSERT_TRUE(bench.RestartDaemon({"Ondrel Bench A", "Ondrel Bench B"})) << bench.LastError();
    std::u16string text;
    ASSERT_EQ(ListReaders(text), 0);
    // Counts the "[E]" end markers in the listing: two friendly names with two readers each make
    // 4.
    size_t markers = 0;
    for (size_t at = text.find(u"[E]"); at != std::u16string::npos; at = text.find(u"[E]", at + 1))
        ++markers;
    EXPECT_EQ(markers, 4u);
    EXPECT_TRUE(bench.WaitCard(0, true)) << "the simulator reconnects by itself";
    // One connect before the restart and at least one more after it.
    EXPECT_GE(token->Counter("connects"), 2u);

    bench.StopDaemon();
    // With the daemon gone, listing reports -1.
    EXPECT_EQ(ListReaders(text), -1);
}

}  // namespace

namespace {

// One vpcd driver shared by several lines would mirror one line's tokens on the others.
TEST(TokenBenchTest, ReadersOfDifferentLinesHoldTheirOwnTokens) {
    // Reader indices follow configuration order with two readers per line, so 0 is "Ondrel Bench A
    // 00 00" and 3 is "Ondrel Bench B 00 01".
    TokenBench bench;
    ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A", "Ondrel Bench B"})) << bench.LastError();
    ASSERT_NE(bench.StartSimulator(0, {"--placed"}), nullptr) << bench.LastError();
    ASSERT_NE(bench.StartSimulator(3, {"--placed"}), nullptr) << bench.LastError();
    ASSERT_TRUE(bench.WaitCard(0, true));
    ASSERT_TRUE(bench.WaitCard(3, true));
    std::vector<std::string> names = bench.ReaderNames();
    for (int reader : {0, 1, 2, 3}) {
        // ConnectReader gives -1 where no token lies; ReleaseReader follows every attempt, whether
        // it connected or not.
        bool present = ConnectReader(Utf8ToUtf16(names[reader])) != -1;
        ReleaseReader();
        EXPECT_EQ(present, reader == 0 || reader == 3) << names[reader];
    }
}

}  // namespace
