// The UTC time field, SET TIME and Seal against the fake window, with a fixed clock and with
// recording entry points in place of the token library.
#include "burn/token_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>

#include "dialog/text.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "tests/support/fake_window.h"
#include "token/token_library.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// The time FixedNow returns; each test sets it before calling FillUtcTime or OnCurrentTime, once
// SetUtcClock points the clock at FixedNow.
sys_seconds g_fixedNow;
sys_seconds FixedNow() {
    return g_fixedNow;
}

// The clock text of a time_t as the C library breaks it down in UTC.
std::u16string GmTimeText(std::time_t time) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &time);
#else
    gmtime_r(&time, &utc);
#endif
    char text[64];
    // The expected text is built here from the C library's own UTC breakdown. The year is unpadded
    // and the other fields take two digits, so 1562313789 gives "2019/07/05/08/03/09".
    std::snprintf(text, sizeof text, "%d/%02d/%02d/%02d/%02d/%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return Latin1ToUtf16(text);
}

void SetTimeZone(const char* zone) {
#ifdef _WIN32
    // On Windows an empty value stands in for an unset TZ, because _putenv_s has no separate
    // unset. Elsewhere a null zone removes TZ.
    _putenv_s("TZ", zone != nullptr ? zone : "");
#else
    if (zone != nullptr)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
#endif
    // tzset makes the C library read TZ again, so the new zone applies within this process.
    tzset();
}

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string right away, because the pointer getenv returns may
        // not survive the setenv that follows. The destructor puts back that exact value, or
        // removes TZ if none was set.
        const char* saved = std::getenv("TZ");
        hadZone_ = saved != nullptr;
        if (hadZone_) previous_ = saved;
        SetTimeZone(zone);
    }
    ~ScopedTimeZone() { SetTimeZone(hadZone_ ? previous_.c_str() : nullptr); }

  private:
    bool hadZone_ = false;
    std::string previous_;
};

TEST(FillUtcTime, WritesTheClockAsYearMonthDayHourMinuteSecond) {
    struct Case {
        int64_t time;
        const char* text;
    };
    // The cases cover a leap day, times before the epoch (-1 is one second before it) and years of
    // one, three and five digits.
    const Case cases[] = {
        {0, "1970/01/01/00/00/00"},
        {1562313789, "2019/07/05/08/03/09"},
        {1709251199, "2024/02/29/23/59/59"},
        {-1, "1969/12/31/23/59/59"},
        // The year has as many digits as it has.
        {-30610224001, "999/12/31/23/59/59"},
        {-62004268800, "5/03/01/00/00/00"},
        {253402300800, "10000/01/01/00/00/00"},
    };
    FakeDialog d;
    SetUtcClock(&FixedNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_fixedNow = sys_seconds(seconds(c.time));
        FillUtcTime(d.dlg);
        EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), Latin1ToUtf16(c.text));
    }
    // Undoes SetUtcClock(&FixedNow), so that later tests do not read g_fixedNow.
    SetUtcClock(nullptr);
}

TEST(FillUtcTime, SystemClockGivesUtcWhateverTheTimeZone) {
    FakeDialog d;
    // The zones are 14 hours ahead, 12 hours behind, and one with daylight saving. Any use of
    // local time instead of UTC would show a different hour or date.
    for (const char* zone : {"UTC0", "XST-14", "XST12", "XST3XDT,M3.5.0,M10.5.0"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone inZone(zone);
        // The second may change between the two reads of std::time, so the field may match either
        // bracketing second.
        const std::time_t before = std::time(nullptr);
        FillUtcTime(d.dlg);
        const std::time_t after = std::time(nullptr);
        const std::u16string shown = d.ui.GetText(IDC_UTC_TIME);
        EXPECT_TRUE(shown == GmTimeText(before) || shown == GmTimeText(after))
            << Utf16ToUtf8(shown) << " vs " << Utf16ToUtf8(GmTimeText(before));
    }
}

TEST(CurrentTime, ReplacesWhateverTheFieldHoldsWithTheTimeOfTheClick) {
    FakeDialog d;
    SetUtcClock(&FixedNow);
    // 1562313789 shows as 08/03/09. Adding 61 seconds gives 08/04/10, which proves the field shows
    // the time of the click, not the time at start-up or the typed text.
    g_fixedNow = sys_seconds(seconds(1562313789));
    FillUtcTime(d.dlg);  // start-up
    d.ui.SetText(IDC_UTC_TIME, u"typed over");
    g_fixedNow += seconds(61);
    OnCurrentTime(d.dlg);
    EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), u"2019/07/05/08/04/10");
    // A successful Current Time click shows no message box.
    EXPECT_TRUE(d.ui.messages().empty());
    SetUtcClock(nullptr);
}

// Entry points that record their calls and answer as the test says. They also note whether the
// token lock was held while they ran, as seen from another thread.
struct Recorded {
    Texts calls;  // "Verify reader key", "SetTime reader key [text]", "Seal reader key"
    int verifyResult = 0;
    int operationResult = 0;
    // Set when any recorded call finds g_tokenLock free, which means the command reached the
    // library without holding the lock.
    bool lockFreeDuringACall = false;
};
Recorded g_recorded;

// try_lock runs on another thread because a std::mutex must not be try-locked by a thread that
// already owns it. The other thread's try_lock fails exactly while someone holds the lock, and
// get() waits for its answer.
bool TokenLockIsFree() {
    return std::async(std::launch::async,
                      [] {
                          if (!g_tokenLock.try_lock()) return false;
                          g_tokenLock.unlock();
                          return true;
                      })
        .get();
}
void Record(const std::u16string& call) {
    g_recorded.calls.push_back(call);
    if (TokenLockIsFree()) g_recorded.lockFreeDuringACall = true;
}
int FakeVerify(const char* reader, const char* key) {
    Record(u"Verify " + Utf8ToUtf16(reader) + u" " + Utf8ToUtf16(key));
    return g_recorded.verifyResult;
}
int FakeSetTime(const char* reader, const char* key, const char* utcTime) {
    Record(u"SetTime " + Utf8ToUtf16(reader) + u" " + Utf8ToUtf16(key) + u" [" +
           Utf8ToUtf16(utcTime) + u"]");
    return g_recorded.operationResult;
}
int FakeSeal(const char* reader, const char* key) {
    Record(u"Seal " + Utf8ToUtf16(reader) + u" " + Utf8ToUtf16(key));
    return g_recorded.operationResult;
}
// Present so the table has a burn entry; if either command here called it, "Burn" would show in
// the call list and fail the comparison.
int FakeBurn(const char*, const char*, unsigned char*, int) {
    Record(u"Burn");
    return 0;
}

const std::u16string kKey = u"00112233445566778899AABBCCDDEEFF";

class TokenCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        g_recorded = Recorded();
        g_tokenApi = {nullptr, &FakeVerify, &FakeSetTime, &FakeBurn, &FakeSeal, nullptr};
        g_readerName.Set(u"Bench Reader 00 00");
        g_customerKey.Set(kKey);
        // A message box shown while the lock is still held would block the watch loop.
        d.ui.OnMessageBox([this](const std::u16string&) {
            // Checked at every message box. lockHeldAtMessage stays false only if each box opens
            // after the command has let go of g_tokenLock.
            if (!TokenLockIsFree()) lockHeldAtMessage = true;
        });
    }
    void TearDown() override {
        g_tokenApi = {};
        g_readerName.Set(std::u16string());
        g_customerKey.Set(std::u16string());
    }
    FakeDialog d;
    bool lockHeldAtMessage = false;
};

TEST_F(TokenCommands, SetTimeSendsTheFieldAsItStandsAfterAVerifyOfTheSameReaderAndKey) {
    struct Case {
        std::u16string field;
        int verify;
        int setTime;
        std::u16string message;
    };
    // The field goes to the library byte for byte, even when empty or padded with spaces, and only
    // the library's result chooses the message. 0 gives success, while -1 and 27010 alike give
    // "operation failed!".
    const Case cases[] = {
        {u"2031/05/06/07/08/09", 0, 0, u"☑ time has been adjusted!"},
        {u"", 0, -1, u"operation failed!"},
        {u" 2031/05/06/07/08/09 ", 0, -1, u"operation failed!"},
        {u"31-5-6 7:8:9", 0, 27010, u"operation failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.field));
        // Each case starts with a fresh record holding its own results. Messages pile up in the
        // dialog across cases, so four are expected at the end.
        g_recorded = Recorded{{}, c.verify, c.setTime, false};
        d.ui.SetText(IDC_UTC_TIME, c.field);
        OnSetTime(d.dlg);
        EXPECT_EQ(g_recorded.calls,
                  (Texts{u"Verify Bench Reader 00 00 " + kKey,
                         u"SetTime Bench Reader 00 00 " + kKey + u" [" + c.field + u"]"}));
        EXPECT_EQ(d.ui.messages().back(), c.message);
        EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), c.field);  // not refreshed
        EXPECT_FALSE(g_recorded.lockFreeDuringACall);
    }
    EXPECT_EQ(d.ui.messages().size(), 4u);
    EXPECT_FALSE(lockHeldAtMessage);
}

TEST_F(TokenCommands, SealFollowsAVerifyAndReportsTheLibrarysResult) {
    // Only 0 counts as success; both 1 and -4 report failure.
    for (int result : {0, 1, -4}) {
        SCOPED_TRACE(result);
        g_recorded = Recorded{{}, 0, result, false};
        OnSeal(d.dlg);
        EXPECT_EQ(g_recorded.calls, (Texts{u"Verify Bench Reader 00 00 " + kKey,
                                           u"Seal Bench Reader 00 00 " + kKey}));
        EXPECT_EQ(d.ui.messages().back(), result == 0 ? u"CardSeal success!" : u"CardSeal failed!");
        EXPECT_FALSE(g_recorded.lockFreeDuringACall);
    }
    EXPECT_FALSE(lockHeldAtMessage);
}

TEST_F(TokenCommands, RefusedVerifyStopsBeforeTheOperation) {
    g_recorded.verifyResult = -3;
    d.ui.SetText(IDC_UTC_TIME, u"2031/05/06/07/08/09");
    OnSetTime(d.dlg);
    OnSeal(d.dlg);
    // With verify answering -3, neither SetTime nor Seal is reached. Each command makes exactly
    // one verify and shows "CardVerify failed!".
    EXPECT_EQ(g_recorded.calls, Texts(2, u"Verify Bench Reader 00 00 " + kKey));
    EXPECT_EQ(d.ui.messages(), Texts(2, u"CardVerify failed!"));
}

TEST_F(TokenCommands, WithoutTheLibraryOrAnEntryPointNothingIsCalled) {
    struct Case {
        const char* what;
        TokenApi api;
    };
    // Whenever an entry point a command needs is missing, nothing at all is called, not even
    // verify. The command still shows its usual failure message.
    const Case cases[] = {
        {"no library", {}},
        {"no CardVerify", {nullptr, nullptr, &FakeSetTime, &FakeBurn, &FakeSeal, nullptr}},
        {"no CardSetTime or CardSeal",
         {nullptr, &FakeVerify, nullptr, &FakeBurn, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_tokenApi = c.api;
        OnSetTime(d.dlg);
        OnSeal(d.dlg);
        EXPECT_TRUE(g_recorded.calls.empty()) << g_recorded.calls.size() << " calls";
        const Texts messages = d.ui.messages();
        // Asserted first so that messages.end() - 2 stays inside the vector.
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(Texts(messages.end() - 2, messages.end()),
                  (Texts{u"operation failed!", u"CardSeal failed!"}));
    }
}

}  // namespace
