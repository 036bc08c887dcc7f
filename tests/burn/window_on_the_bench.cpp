/*
 * Builds the bench fixture's window and drives it. SetUp starts the bench daemon, loads the real
 * token library into g_tokenApi, resets the seed and counter globals, opens the log and starts the
 * reader monitor; TearDown stops the loops before closing the log and unloading the library. The
 * helpers press buttons on the fake dialog, then poll its fields and state with WaitFor, since the
 * monitor and watch loops change them from other threads.
 */
#include "tests/burn/window_on_the_bench.h"

#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "seeds/seed_source.h"
#include "tests/loops/scripted_stack.h"
#include "token/token_library.h"

void WindowOnTheBench::SetUp() {
    InWorkingFolder::SetUp();
    ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
    library_ = LoadTokenLibrary();
    ASSERT_NE(library_, nullptr);
    ResolveTokenApi(library_, g_tokenApi);
    g_customerKey.Set(key_);
    {
        // The seed globals are reset while holding g_seedLock, as for any other access to them.
        std::lock_guard<std::mutex> lock(g_seedLock);
        g_seedMap.clear();
        g_seedSource = kSeedSourceNone;
        g_pfnGetSeed = nullptr;
    }
    // As start-up leaves them, with a log file and the CSV file ticked, so that every record an
    // attempt leaves (or must not leave) shows.
    g_totalCount = g_successCount = g_failCount = 0;
    g_readPending = 1;
    g_burnPending = 1;
    d.state.m_bBurning = 0;
    OpenLogFile(d.dlg);
    d.ui.SetText(IDC_BURN_SEED, kBurnButtonIdle);
    d.ui.SetText(IDC_CSV_NAME, kCsvText);
    d.ui.SetChecked(IDC_SAVE_CSV, true);
    StartReaderMonitor(d.dlg);
    // Waits until the monitor has listed both bench readers before any test tries to select one.
    ASSERT_TRUE(WaitFor([&] { return d.ui.ComboCount(IDC_READERS) == 2; }));
}

void WindowOnTheBench::TearDown() {
    StopLoops(d.dlg);
    CloseLogFile();
    g_tokenApi = {};
    UnloadTokenLibrary(library_);
    g_readerName.Set(std::u16string());
    g_customerKey.Set(std::u16string());
    InWorkingFolder::TearDown();
}

void WindowOnTheBench::ConnectTo(int reader) {
    const std::u16string name = Utf8ToUtf16(bench.ReaderNames().at(size_t(reader)));
    for (int i = 0; i < d.ui.ComboCount(IDC_READERS); ++i)
        if (d.ui.ComboText(IDC_READERS, i) == name) d.ui.SelectComboEntry(IDC_READERS, i);
    OnConnect(d.dlg);
    ASSERT_EQ(d.ui.messages().back(), u"Successful operation!");
}

bool WindowOnTheBench::SerialShown(const std::u16string& serial) {
    // The read step sets the serial and then the clock: wait for both, or a test that looks at
    // the clock next could see it still empty.
    return WaitFor(
        [&] { return d.state.m_strSerial.Get() == serial && !d.state.m_strTime.IsEmpty(); });
}

void WindowOnTheBench::Arm(const std::u16string& seed) {
    d.ui.SetText(IDC_SEED, seed);
    OnBurnSeed(d.dlg);
    // On a refusal, the joined app messages show why the burn did not arm.
    ASSERT_EQ(d.state.m_bBurning.load(), 1) << Utf16ToUtf8(Join(d.ui.appMessages(), u";"));
    d.ui.RunEnableTimers();
}

bool WindowOnTheBench::Attempts(int total) {
    // Total is compared as the text DecimalText gives, with up to five seconds allowed for the
    // attempts to finish.
    return WaitFor([&] { return d.ui.GetText(IDC_TOTAL) == DecimalText(total); },
                   std::chrono::seconds(5));
}

bool WindowOnTheBench::DisplayCleared() {
    return WaitFor([&] { return d.state.m_strSerial.IsEmpty() && d.state.m_strTime.IsEmpty(); });
}

Texts WindowOnTheBench::Counters() {
    return {d.ui.GetText(IDC_TOTAL), d.ui.GetText(IDC_SUCCESS), d.ui.GetText(IDC_FAIL)};
}

Texts WindowOnTheBench::LogLines() {
    const std::u16string log = Latin1ToUtf16(ReadFile(u"TamrekOndrelLog.txt"));
    Texts lines;
    // Splits on CR LF, with start moving past the two-character separator. A last line without CR
    // LF is still taken because end falls back to the size, and empty lines are dropped:
    // "a\r\n\r\nb" gives "a" and "b".
    for (size_t start = 0, end; start < log.size(); start = end + 2) {
        end = log.find(u"\r\n", start);
        if (end == std::u16string::npos) end = log.size();
        if (end > start) lines.push_back(log.substr(start, end - start));
    }
    return lines;
}
