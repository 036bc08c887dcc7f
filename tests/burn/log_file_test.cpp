/*
 * Tests the burn log on its own: the timestamp in the local time zone set through TZ, each line
 * readable on disk as soon as it is written, appending after a torn line left by an earlier run,
 * and an unopenable log reported once while writes go on doing nothing. They also check the
 * on-screen list, which puts the newest row first. The LogFile fixture closes the log in TearDown,
 * so no test starts with a log still open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "burn/burn_records.h"
#include "res/resource.h"
#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"

namespace {

const std::u16string kLogName = u"TamrekOndrelLog.txt";
const std::time_t kMarch4th = 1772600767;  // 2026-03-04 05:06:07 UTC

class LogFile : public InWorkingFolder {
  protected:
    // Closing before the base tear-down keeps one test's open log from reaching the next.
    void TearDown() override {
        CloseLogFile();
        InWorkingFolder::TearDown();
    }
    FakeDialog fake_;
};

// A fixed time gives every line the same stamp, so the expected text does not depend on the clock;
// success picks "Success" or "fail" as the line's ending.
void WriteLine(const std::string& serial, bool success) {
    WriteLogEnd(WriteLogStart(LogTimeStamp(kMarch4th), serial), success);
}

#ifndef _WIN32  // POSIX time zones in TZ
TEST(LogTimeStamp, IsTheLocalTimeOfTheAttempt) {
    struct Case {
        const char* zone;
        std::time_t time;
        const char* stamp;
    };
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00 "},
        {"UTC0", kMarch4th, "2026-03-04 05:06:07 "},
        {"XST-2", kMarch4th, "2026-03-04 07:06:07 "},
        {"XST6", kMarch4th, "2026-03-03 23:06:07 "},
    };
    // getenv's pointer can change with the next setenv, so the old value is copied before the
    // loop.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    // In POSIX TZ the sign is reversed: "XST-2" is two hours east, so 05:06:07 UTC reads 07:06:07,
    // and "XST6" is six hours west, which goes back to 23:06:07 on the day before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(LogTimeStamp(c.time), c.stamp);
    }
    // Restores TZ, or removes it, so later tests see the zone they started with.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
#endif

TEST_F(LogFile, EachLineIsCompleteOnDiskRightAfterItIsWritten) {
#ifdef _WIN32
    // UTC makes the stamp exactly 2026-03-04 05:06:07, as the expected lines spell out.
    _putenv("TZ=UTC0");
#else
    setenv("TZ", "UTC0", 1);
#endif
    tzset();
    OpenLogFile(fake_.dlg);
    EXPECT_TRUE(fake_.ui.messages().empty());

    WriteLine("4172021000123", true);
    const std::string success = "2026-03-04 05:06:07 4172021000123 Success\r\n";
    EXPECT_EQ(ReadFile(kLogName), success);

    // An empty serial leaves two spaces between the stamp and "fail".
    WriteLine("", false);  // no serial number known
    EXPECT_EQ(ReadFile(kLogName), success + "2026-03-04 05:06:07  fail\r\n");
}

TEST_F(LogFile, AppendsAcrossRunsAndIgnoresLinesAfterShutDown) {
    // The earlier run ended in the middle of a line: it stays, and the next line starts afresh.
    WriteFile(kLogName, "earlier run\r\n2026-03-04 05");
    for (const char* serial : {"1", "2"}) {  // two runs of the program
        OpenLogFile(fake_.dlg);
        WriteLine(serial, true);
        CloseLogFile();
    }
    // The log is closed here, so this line never reaches the file.
    WriteLine("3", true);  // after shut-down: nowhere to go, and no harm
    const std::string stamp = LogTimeStamp(kMarch4th);
    // The torn "2026-03-04 05" gets its "\r\n" before the first new line.
    EXPECT_EQ(ReadFile(kLogName), "earlier run\r\n2026-03-04 05\r\n" + stamp + "1 Success\r\n" +
                                      stamp + "2 Success\r\n");
}

TEST_F(LogFile, AnUnopenableLogIsReportedOnceAndBurningGoesOnWithoutLines) {
    ASSERT_TRUE(std::filesystem::create_directory(
        "TamrekOndrelLog.txt"));  // a folder where the file should be
    OpenLogFile(fake_.dlg);
    WriteLine("1", true);
    WriteLine("2", false);
    CloseLogFile();
    // Two writes to the unopened log add no second message.
    EXPECT_EQ(fake_.ui.messages(), Texts{u"Can't open log file!"});
    EXPECT_TRUE(std::filesystem::is_empty("TamrekOndrelLog.txt"));

    // The next run, with the obstacle gone, logs again.
    ASSERT_TRUE(std::filesystem::remove("TamrekOndrelLog.txt"));
    OpenLogFile(fake_.dlg);
    WriteLine("3", false);
    EXPECT_EQ(ReadFile(kLogName), LogTimeStamp(kMarch4th) + "3 fail\r\n");
    // Still one message, so the second open succeeded and reported nothing.
    EXPECT_EQ(fake_.ui.messages().size(), 1u);
}

TEST(LogList, NewestAttemptOnTop) {
    FakeDialog fake;
    AddLogRow(fake.dlg, u"4172021000001", true);
    AddLogRow(fake.dlg, u"", false);
    AddLogRow(fake.dlg, u"4172021000003", true);
    // Rows come out in reverse order of adding, and the empty serial stays an empty cell.
    const auto rows = fake.ui.control(IDC_LOG_LIST).rows;
    const std::vector<Texts> expected = {
        {u"4172021000003", u"Successful operation"},
        {u"", u"Operation failed"},
        {u"4172021000001", u"Successful operation"},
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
