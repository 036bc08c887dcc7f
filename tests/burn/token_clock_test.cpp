// The UTC time field, SET TIME and Seal against the fake window, with a fixed clock and with
// recording entry points in place of the token library.
#include "burn/token_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <future>

#include "keys/customer_key.h"
#include "res/resource.h"
#include "tests/keys/qt_printers.h"
#include "tests/support/fake_window.h"
#include "token/token_library.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

sys_seconds g_fixedNow;
sys_seconds FixedNow() {
    return g_fixedNow;
}

// The clock text of a time_t as the C library breaks it down in UTC.
QString GmTimeText(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    return QString::asprintf("%d/%02d/%02d/%02d/%02d/%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        const char* saved = std::getenv("TZ");
        hadZone_ = saved != nullptr;
        if (hadZone_) previous_ = saved;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool hadZone_ = false;
    std::string previous_;
};

TEST(FillUtcTime, WritesTheClockAsYearMonthDayHourMinuteSecond) {
    struct Case {
        int64_t time;
        const char* text;
    };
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
        EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), QString::fromLatin1(c.text));
    }
    SetUtcClock(nullptr);
}

TEST(FillUtcTime, SystemClockGivesUtcWhateverTheTimeZone) {
    FakeDialog d;
    for (const char* zone : {"UTC0", "XST-14", "XST12", "XST3XDT,M3.5.0,M10.5.0"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone inZone(zone);
        const std::time_t before = std::time(nullptr);
        FillUtcTime(d.dlg);
        const std::time_t after = std::time(nullptr);
        const QString shown = d.ui.GetText(IDC_UTC_TIME);
        EXPECT_TRUE(shown == GmTimeText(before) || shown == GmTimeText(after))
            << shown.toStdString() << " vs " << GmTimeText(before).toStdString();
    }
}

TEST(CurrentTime, ReplacesWhateverTheFieldHoldsWithTheTimeOfTheClick) {
    FakeDialog d;
    SetUtcClock(&FixedNow);
    g_fixedNow = sys_seconds(seconds(1562313789));
    FillUtcTime(d.dlg);  // start-up
    d.ui.SetText(IDC_UTC_TIME, "typed over");
    g_fixedNow += seconds(61);
    OnCurrentTime(d.dlg);
    EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), "2019/07/05/08/04/10");
    EXPECT_TRUE(d.ui.messages().isEmpty());
    SetUtcClock(nullptr);
}

// Entry points that record their calls and answer as the test says. They also note whether the
// token lock was held while they ran, as seen from another thread.
struct Recorded {
    QStringList calls;  // "Verify reader key", "SetTime reader key [text]", "Seal reader key"
    int verifyResult = 0;
    int operationResult = 0;
    bool lockFreeDuringACall = false;
};
Recorded g_recorded;

bool TokenLockIsFree() {
    return std::async(std::launch::async,
                      [] {
                          if (!g_tokenLock.try_lock()) return false;
                          g_tokenLock.unlock();
                          return true;
                      })
        .get();
}
void Record(const QString& call) {
    g_recorded.calls << call;
    if (TokenLockIsFree()) g_recorded.lockFreeDuringACall = true;
}
int FakeVerify(const char* reader, const char* key) {
    Record(QStringLiteral("Verify %1 %2").arg(reader, key));
    return g_recorded.verifyResult;
}
int FakeSetTime(const char* reader, const char* key, const char* utcTime) {
    Record(QStringLiteral("SetTime %1 %2 [%3]").arg(reader, key, QString::fromUtf8(utcTime)));
    return g_recorded.operationResult;
}
int FakeSeal(const char* reader, const char* key) {
    Record(QStringLiteral("Seal %1 %2").arg(reader, key));
    return g_recorded.operationResult;
}
int FakeBurn(const char*, const char*, unsigned char*, int) {
    Record("Burn");
    return 0;
}

const QString kKey = "00112233445566778899AABBCCDDEEFF";

class TokenCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        g_recorded = Recorded();
        g_tokenApi = {nullptr, &FakeVerify, &FakeSetTime, &FakeBurn, &FakeSeal};
        g_readerName.Set("Bench Reader 00 00");
        g_customerKey.Set(kKey);
        // A message box shown while the lock is still held would block the watch loop.
        d.ui.OnMessageBox([this](const QString&) {
            if (!TokenLockIsFree()) lockHeldAtMessage = true;
        });
    }
    void TearDown() override {
        g_tokenApi = {};
        g_readerName.Set(QString());
        g_customerKey.Set(QString());
    }
    FakeDialog d;
    bool lockHeldAtMessage = false;
};

TEST_F(TokenCommands, SetTimeSendsTheFieldAsItStandsAfterAVerifyOfTheSameReaderAndKey) {
    struct Case {
        QString field;
        int verify;
        int setTime;
        QString message;
    };
    const Case cases[] = {
        {"2031/05/06/07/08/09", 0, 0, "☑ time has been adjusted!"},
        {"", 0, -1, "operation failed!"},
        {" 2031/05/06/07/08/09 ", 0, -1, "operation failed!"},
        {"31-5-6 7:8:9", 0, 27010, "operation failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        g_recorded = Recorded{{}, c.verify, c.setTime, false};
        d.ui.SetText(IDC_UTC_TIME, c.field);
        OnSetTime(d.dlg);
        EXPECT_EQ(g_recorded.calls,
                  (QStringList{"Verify Bench Reader 00 00 " + kKey,
                               "SetTime Bench Reader 00 00 " + kKey + " [" + c.field + "]"}));
        EXPECT_EQ(d.ui.messages().last(), c.message);
        EXPECT_EQ(d.ui.GetText(IDC_UTC_TIME), c.field);  // not refreshed
        EXPECT_FALSE(g_recorded.lockFreeDuringACall);
    }
    EXPECT_EQ(d.ui.messages().size(), 4);
    EXPECT_FALSE(lockHeldAtMessage);
}

TEST_F(TokenCommands, SealFollowsAVerifyAndReportsTheLibrarysResult) {
    for (int result : {0, 1, -4}) {
        SCOPED_TRACE(result);
        g_recorded = Recorded{{}, 0, result, false};
        OnSeal(d.dlg);
        EXPECT_EQ(g_recorded.calls, (QStringList{"Verify Bench Reader 00 00 " + kKey,
                                                 "Seal Bench Reader 00 00 " + kKey}));
        EXPECT_EQ(d.ui.messages().last(), result == 0 ? "CardSeal success!" : "CardSeal failed!");
        EXPECT_FALSE(g_recorded.lockFreeDuringACall);
    }
    EXPECT_FALSE(lockHeldAtMessage);
}

TEST_F(TokenCommands, RefusedVerifyStopsBeforeTheOperation) {
    g_recorded.verifyResult = -3;
    d.ui.SetText(IDC_UTC_TIME, "2031/05/06/07/08/09");
    OnSetTime(d.dlg);
    OnSeal(d.dlg);
    EXPECT_EQ(g_recorded.calls, QStringList(2, "Verify Bench Reader 00 00 " + kKey));
    EXPECT_EQ(d.ui.messages(), QStringList(2, "CardVerify failed!"));
}

TEST_F(TokenCommands, WithoutTheLibraryOrAnEntryPointNothingIsCalled) {
    struct Case {
        const char* what;
        TokenApi api;
    };
    const Case cases[] = {
        {"no library", {}},
        {"no CardVerify", {nullptr, nullptr, &FakeSetTime, &FakeBurn, &FakeSeal}},
        {"no CardSetTime or CardSeal", {nullptr, &FakeVerify, nullptr, &FakeBurn, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_tokenApi = c.api;
        OnSetTime(d.dlg);
        OnSeal(d.dlg);
        EXPECT_TRUE(g_recorded.calls.isEmpty()) << g_recorded.calls.join(", ").toStdString();
        EXPECT_EQ(d.ui.messages().mid(d.ui.messages().size() - 2),
                  (QStringList{"operation failed!", "CardSeal failed!"}));
    }
}

}  // namespace
