// SET TIME and Seal through their handlers, against simulated tokens on our pcscd, with the real
// token library and the token watch loop connected to the reader.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "burn/token_clock.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/burn/window_on_the_bench.h"
#include "tests/loops/scripted_stack.h"
#include "token/token_library.h"

namespace {

using namespace std::chrono_literals;

const std::u16string kKey = u"00112233445566778899AABBCCDDEEFF";
const std::u16string kAdjusted = u"☑ time has been adjusted!";
const std::u16string kSerial = u"2100000042";
const std::u16string kFieldTime = u"2031/05/06/07/08/09";
const int64_t kFieldSeconds = 1935817689;  // 2031-05-06 07:08:09 UTC
const std::string kSeedHex = "3132333435363738393031323334353637383930";

class TokenClockOnTheBench : public WindowOnTheBench {
  protected:
    TokenClockOnTheBench() : WindowOnTheBench(kKey) {}

    // A token with our key and a seed on the first reader, laid on and read by the watch loop.
    TokenSimulator* ReadTokenOnReader(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--serial", Utf16ToUtf8(kSerial), "--key", Utf16ToUtf8(kKey),
                                       "--seed", kSeedHex, "--placed"});
        TokenSimulator* token = bench.StartSimulator(0, options);
        if (!token) return nullptr;
        Connect();
        return SerialShown() ? token : nullptr;
    }
    void Connect() { ConnectTo(0); }
    bool SerialShown() { return WindowOnTheBench::SerialShown(kSerial); }
    // The last message box, after Connect's own.
    std::u16string LastMessage() {
        const Texts shown = d.ui.messages();
        return shown.size() > 1 ? shown.back() : std::u16string();
    }
    void ExpectNoRecords() {
        EXPECT_EQ(g_totalCount.load(), 0);
        EXPECT_EQ(g_successCount.load(), 0);
        EXPECT_EQ(g_failCount.load(), 0);
        for (int counter : {IDC_TOTAL, IDC_SUCCESS, IDC_FAIL})
            EXPECT_EQ(d.ui.control(counter).text, std::u16string()) << counter;
        EXPECT_TRUE(d.ui.control(IDC_LOG_LIST).rows.empty());
        EXPECT_TRUE(d.state.m_strStatus.IsEmpty());
        EXPECT_EQ(ReadFile(u"TamrekOndrelLog.txt"), std::string());
        EXPECT_EQ(ReadFile(kCsvText), "<missing>");
    }
};

TEST_F(TokenClockOnTheBench, SetTimeMovesTheTokenClockToTheFieldAndTheNextReadShowsIt) {
    TokenSimulator* token = ReadTokenOnReader();
    ASSERT_NE(token, nullptr);
    const std::u16string timeShownBefore = d.state.m_strTime.Get();
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);

    OnSetTime(d.dlg);
    EXPECT_EQ(LastMessage(), kAdjusted);
    EXPECT_EQ(token->Counter("settime"), 1u);
    const int64_t clock = token->Clock();
    EXPECT_GE(clock, kFieldSeconds);
    EXPECT_LT(clock, kFieldSeconds + 5);
    // No other field changes, the time field included; the label waits for the next read.
    EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), kFieldTime);
    EXPECT_EQ(d.state.m_strSerial.Get(), kSerial);
    EXPECT_EQ(d.state.m_strTime.Get(), timeShownBefore);
    EXPECT_EQ(token->Seed(), kSeedHex);  // this model keeps its seed

    ASSERT_TRUE(token->Lift());
    ASSERT_TRUE(DisplayCleared());
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(SerialShown());
    EXPECT_TRUE(d.state.m_strTime.Get().starts_with(u"2031/05/06/07/08/"))
        << Utf16ToUtf8(d.state.m_strTime.Get());
    ExpectNoRecords();
}

TEST_F(TokenClockOnTheBench, FieldThatTheLibraryRefusesGoesUnchangedAndLeavesTheClock) {
    TokenSimulator* token = ReadTokenOnReader();
    ASSERT_NE(token, nullptr);
    const int64_t offset = token->Clock() - std::time(nullptr);
    for (const std::u16string field : {u"", u"2031/5/6/7/8/9", u"2031/05/06 07:08:09",
                                       u" 2031/05/06/07/08/09", u"2100/01/01/00/00/00"}) {
        SCOPED_TRACE(Utf16ToUtf8(field));
        d.ui.SetText(IDC_UTC_TIME, field);
        OnSetTime(d.dlg);
        EXPECT_EQ(LastMessage(), u"operation failed!");
        EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), field);
    }
    EXPECT_EQ(token->Counter("settime"), 0u);  // the library refused each before sending it
    EXPECT_NEAR(double(token->Clock() - std::time(nullptr)), double(offset), 2);
}

TEST_F(TokenClockOnTheBench, WrongCustomerKeyStopsBothCommandsAtTheVerify) {
    TokenSimulator* token = ReadTokenOnReader();
    ASSERT_NE(token, nullptr);
    ASSERT_TRUE(token->Set("key", "FFEEDDCCBBAA99887766554433221100"));
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);

    OnSetTime(d.dlg);
    EXPECT_EQ(LastMessage(), u"CardVerify failed!");
    OnSeal(d.dlg);
    EXPECT_EQ(LastMessage(), u"CardVerify failed!");

    EXPECT_EQ(token->Counter("auth"), 2u);
    EXPECT_EQ(token->Counter("settime"), 0u);
    EXPECT_EQ(token->Counter("seal"), 0u);
    EXPECT_FALSE(token->Sealed());
    EXPECT_LT(token->Clock(), kFieldSeconds - 86400);
}

TEST_F(TokenClockOnTheBench, SettingTheClockClearsTheSeedOnlyOnTheModelThatDoesSo) {
    TokenSimulator* token = ReadTokenOnReader();
    ASSERT_NE(token, nullptr);
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);
    struct Case {
        std::string model;
        std::string seedAfter;
    };
    for (const Case& c : {Case{"keeps-seed", kSeedHex}, Case{"clears-seed", "none"}}) {
        SCOPED_TRACE(c.model);
        ASSERT_TRUE(token->Set("model", c.model));
        ASSERT_TRUE(token->Set("seed", kSeedHex));
        OnSetTime(d.dlg);
        EXPECT_EQ(LastMessage(), kAdjusted);
        EXPECT_EQ(token->Seed(), c.seedAfter);
    }
}

TEST_F(TokenClockOnTheBench, SealedTokenRefusesTheNextBurn) {
    TokenSimulator* token = ReadTokenOnReader({"--model", "keeps-seed"});
    ASSERT_NE(token, nullptr);
    Arm(u"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
    ASSERT_TRUE(Attempts(1));  // the token takes a burn before it is sealed
    const std::string burntSeed = token->Seed();
    EXPECT_EQ(burntSeed, "48656C6C6F21DEADBEEF48656C6C6F21DEADBEEF");
    const Texts counters = Counters();
    const std::string log = ReadFile(u"TamrekOndrelLog.txt");
    const std::string csv = ReadFile(kCsvText);

    OnSeal(d.dlg);
    EXPECT_EQ(LastMessage(), u"CardSeal success!");
    EXPECT_TRUE(token->Sealed());
    // Sealing again is accepted; SET TIME still works on a sealed token. Neither leaves a record.
    OnSeal(d.dlg);
    EXPECT_EQ(LastMessage(), u"CardSeal success!");
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);
    OnSetTime(d.dlg);
    EXPECT_EQ(LastMessage(), kAdjusted);
    EXPECT_EQ(Counters(), counters);
    EXPECT_EQ(d.ui.control(IDC_LOG_LIST).rows.size(), 1u);
    EXPECT_EQ(ReadFile(u"TamrekOndrelLog.txt"), log);
    EXPECT_EQ(ReadFile(kCsvText), csv);

    Arm(u"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    ASSERT_TRUE(Attempts(2));
    EXPECT_EQ(LastMessage(), kBurnUncertainMessage);  // the CSV is asked for
    EXPECT_EQ(Counters(), (Texts{u"2", u"1", u"1"}));
    EXPECT_EQ(token->Seed(), burntSeed);
}

// The UI thread presses SET TIME without pause while the token is lifted and laid on again, so
// that the watch loop reads each placement in the middle of the presses. Every press that began
// and ended while the token lay on must succeed, and every placement is read once.
TEST_F(TokenClockOnTheBench, SetTimePressedRepeatedlyWhileTheWatchLoopReadsPlacements) {
    constexpr int kPlacements = 5;
    TokenSimulator* token = ReadTokenOnReader();
    ASSERT_NE(token, nullptr);
    ASSERT_TRUE(token->Lift());
    ASSERT_TRUE(DisplayCleared());
    ASSERT_TRUE(token->Set("model", "keeps-seed"));
    ASSERT_TRUE(token->Command("reset-counters") == "ok");
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);

    std::atomic<int> phase{0};  // odd while the daemon sees the token on the reader
    std::atomic<bool> moverDone{false};
    std::atomic<int> placementsRead{0};
    std::thread mover([&] {
        for (int placement = 0; placement < kPlacements; ++placement) {
            if (!token->Place() || !bench.WaitCard(0, true)) break;
            ++phase;
            if (SerialShown()) ++placementsRead;
            std::this_thread::sleep_for(300ms);
            ++phase;
            if (!token->Lift() || !bench.WaitCard(0, false) || !DisplayCleared()) break;
        }
        moverDone = true;
    });

    int pressesWhileOn = 0;
    Texts unexpected;
    while (!moverDone) {
        const int before = phase.load();
        OnSetTime(d.dlg);
        const std::u16string message = d.ui.messages().back();
        if (before % 2 == 1 && phase.load() == before) {
            ++pressesWhileOn;
            if (message != kAdjusted) unexpected.push_back(message);
        }
    }
    mover.join();

    EXPECT_EQ(phase.load(), 2 * kPlacements);
    EXPECT_EQ(placementsRead.load(), kPlacements);
    EXPECT_EQ(token->Counter("read"), uint64_t(kPlacements));
    EXPECT_GE(pressesWhileOn, kPlacements);
    EXPECT_TRUE(unexpected.empty()) << Utf16ToUtf8(Join(unexpected, u" | "));
    EXPECT_GE(token->Counter("settime"), uint64_t(pressesWhileOn));
}

}  // namespace

namespace {

// SET TIME pressed without pause on the UI thread while tokens are laid on one after the other
// and burnt by the watch loop: each verify and its operation run as one pair, so neither side
// ends the other's session, and nothing deadlocks.
TEST_F(TokenClockOnTheBench, SetTimePressedRepeatedlyWhileTokensAreBurnt) {
    constexpr int kTokens = 5;
    TokenSimulator* token = ReadTokenOnReader({"--model", "keeps-seed"});
    ASSERT_NE(token, nullptr);
    ASSERT_TRUE(token->Lift());
    ASSERT_TRUE(DisplayCleared());
    d.ui.SetText(IDC_UTC_TIME, kFieldTime);

    std::atomic<int> armRequests{0};  // the mover asks for a burn before each token comes
    std::atomic<bool> moverDone{false};
    std::thread mover([&] {
        for (int i = 0; i < kTokens; ++i) {
            ++armRequests;
            if (!WaitFor([&] { return d.state.m_bBurning.load() == 1; }, 10s)) break;
            const std::string serial = "21000001" + std::to_string(i);
            if (!token->Set("serial", serial) || !token->Place()) break;
            if (!Attempts(i + 1) || !token->Lift() || !DisplayCleared()) break;
        }
        moverDone = true;
    });

    int presses = 0, arms = 0;
    while (!moverDone) {
        if (arms < armRequests.load()) {
            Arm(u"JBSWY3DPEHPK3PX" + std::u16string(1, char16_t(u'A' + arms)));
            ++arms;
        }
        OnSetTime(d.dlg);
        ++presses;
    }
    mover.join();

    EXPECT_EQ(Counters(), (Texts{DecimalText(kTokens), DecimalText(kTokens), u"0"}));
    // (SET TIME pressed while no token lay on the reader says "CardVerify failed!".)
    EXPECT_FALSE(Contains(d.ui.messages(), u"CardBurnSeed failed!"));
    EXPECT_FALSE(Contains(d.ui.messages(), kBurnUncertainMessage));
    EXPECT_EQ(token->Counter("burn"), uint64_t(kTokens));
    EXPECT_GE(token->Counter("settime"), uint64_t(kTokens));
    EXPECT_GT(presses, kTokens);
}

}  // namespace
