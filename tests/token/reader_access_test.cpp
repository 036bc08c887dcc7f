// Reader listing and presence test against our own pcscd with virtual readers.
#include "token/reader_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dialog/text.h"
#include "tests/support/token_bench.h"

namespace {

// Each test starts its daemon through Start; Name turns the bench's UTF-8 reader name into the
// UTF-16 that ConnectReader takes.
class ReaderAccessTest : public ::testing::Test {
  protected:
    // An ASSERT here returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Start(const std::vector<std::string>& names = {"Ondrel Bench A"}) {
        ASSERT_TRUE(bench_.StartDaemon(names)) << bench_.LastError();
    }
    std::u16string Name(int reader) { return Utf8ToUtf16(bench_.ReaderNames()[reader]); }
    TokenBench bench_;
};

TEST_F(ReaderAccessTest, ListsEveryReaderWithItsEndMarkerInTheManagersOrder) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"Ondrel Bench A", "Lecteur \u00C9t\u00E9 B"}));  // pcsc-lite names are UTF-8
    std::u16string text;
    EXPECT_EQ(ListReaders(text), 0);
    // Each name is followed by "[E]" with no other separator, in configuration order.
    EXPECT_EQ(text, Utf8ToUtf16("Ondrel Bench A 00 00[E]Ondrel Bench A 00 01[E]"
                                "Lecteur \u00C9t\u00E9 B 00 00[E]"
                                "Lecteur \u00C9t\u00E9 B 00 01[E]"));
}

TEST_F(ReaderAccessTest, WithoutTheDaemonListingAndConnectingFail) {
    ASSERT_NO_FATAL_FAILURE(Start());
    bench_.StopDaemon();
    std::u16string text;
    // The failed listing leaves the text empty.
    EXPECT_EQ(ListReaders(text), -1);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(ConnectReader(Name(0)), -1);
    ReleaseReader();
}

// Four readers of two friendly names: the multi-string needs 2 * (a + b) + 29 characters.
TEST_F(ReaderAccessTest, AListingLongerThanTheBufferFails) {
    struct Case {
        size_t first, second;
        int result;
    };
    // By the formula above, 72 + 73 needs 319 characters and passes, while 73 + 73 needs 321 and
    // fails, so the limit lies between the two.
    for (const Case& c : {Case{72, 73, 0}, Case{73, 73, -1}, Case{100, 100, -1}}) {
        ASSERT_NO_FATAL_FAILURE(Start({std::string(c.first, 'a'), std::string(c.second, 'b')}));
        std::u16string text;
        EXPECT_EQ(ListReaders(text), c.result) << c.first << " + " << c.second;
        // The text is empty exactly when the listing fails.
        EXPECT_EQ(text.empty(), c.result != 0);
    }
}

TEST_F(ReaderAccessTest, ConnectingNeedsAKnownReaderWithATokenOnIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TokenSimulator* token = bench_.StartSimulator(0);
    ASSERT_NE(token, nullptr) << bench_.LastError();

    EXPECT_EQ(ConnectReader(Name(0)), -1) << "no token yet";
    ReleaseReader();
    EXPECT_EQ(ConnectReader(u"Ondrel Bench Z 00 00"), -1);
    ReleaseReader();

    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(bench_.WaitCard(0, true));
    // The handle returned is also kept in g_hCard, next to the context and the active protocol.
    intptr_t card = ConnectReader(Name(0));
    EXPECT_NE(card, -1);
    EXPECT_EQ(g_hCard, card);
    EXPECT_NE(g_hContext, 0);
    EXPECT_NE(g_dwActiveProtocol, 0u);
    ReleaseReader();
    // Releasing zeroes both the card handle and the context.
    EXPECT_EQ(g_hCard, 0);
    EXPECT_EQ(g_hContext, 0);
    EXPECT_EQ(token->Counter("reset"), 0u) << "the connection leaves the token as it is";
    // Index 1 is the "00 01" reader of the same line, where no simulator lies.
    EXPECT_EQ(ConnectReader(Name(1)), -1) << "the other reader of the pair has no token";
    ReleaseReader();
}

// Listing and connecting again and again open no new connection to the daemon (which costs it
// a thread each), and a daemon restarted between two calls goes unnoticed.
TEST_F(ReaderAccessTest, KeepsItsContextsAndOutlivesADaemonRestart) {
    // The daemon runs alone in its own PID namespace, which needs root.
    if (geteuid() != 0) GTEST_SKIP() << "a PID namespace of the daemon's own needs root";
    bench_.UseOwnPidNamespace(true);
    ASSERT_NO_FATAL_FAILURE(Start());
    TokenSimulator* token = bench_.StartSimulator(0, {"--placed"});
    ASSERT_NE(token, nullptr) << bench_.LastError();
    ASSERT_TRUE(bench_.WaitCard(0, true));
    std::u16string text;
    ASSERT_EQ(ListReaders(text), 0);
    ASSERT_NE(ConnectReader(Name(0)), -1);
    ReleaseReader();

    // The highest thread number in the namespace grows with every thread the daemon creates;
    // unchanged after 20 rounds of listing and connecting, it shows that no new client connection
    // was opened.
    const long threads = bench_.HighestDaemonThreadNumber();
    ASSERT_GT(threads, 0);
    for (int i = 0; i < 20; ++i) {
        std::u16string again;
        EXPECT_EQ(ListReaders(again), 0);
        EXPECT_NE(ConnectReader(Name(0)), -1);
        ReleaseReader();
    }
    EXPECT_EQ(bench_.HighestDaemonThreadNumber(), threads) << "the daemon created threads";

    // Restarted under another name, the daemon's readers appear in the very next listing, and the
    // simulator on port 0 comes back as "Ondrel Bench B 00 00".
    ASSERT_TRUE(bench_.RestartDaemon({"Ondrel Bench B"})) << bench_.LastError();
    text.clear();
    EXPECT_EQ(ListReaders(text), 0);
    EXPECT_EQ(text, u"Ondrel Bench B 00 00[E]Ondrel Bench B 00 01[E]");
    ASSERT_TRUE(bench_.WaitCard(0, true));
    EXPECT_NE(ConnectReader(Name(0)), -1);
    ReleaseReader();
}

// Releasing twice with nothing connected leaves both handles at zero.
TEST(ReleaseReaderTest, IsHarmlessWithNothingConnected) {
    ReleaseReader();
    ReleaseReader();
    EXPECT_EQ(g_hCard, 0);
    EXPECT_EQ(g_hContext, 0);
}

}  // namespace
