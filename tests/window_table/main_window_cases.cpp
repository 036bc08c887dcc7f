// The main window's behaviour as the operator meets it, one table of cases for both windows:
// start-up, the keys and the close box that end it, the clicks and the menu, the reader list,
// arming a burn, a burn's row and counters, clear log, the refresh, the key dialog, the about box,
// and the end of the window while a background thread's message box is open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "burn/burn_procedure.h"
#include "burn/token_clock.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/window_table/main_window_driver.h"
#include "token/token_api.h"

namespace window_table {
namespace {

using Rows = std::vector<std::vector<std::u16string>>;

std::string Narrow(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// The IDs the operator sees change, with what they show, for comparing before and after.
std::vector<std::string> Snapshot(MainWindowDriver& window) {
    static constexpr int kIds[] = {IDC_SEEDS_FILE_PATH, IDC_SERIAL,  IDC_TIME,      IDC_TOTAL,
                                   IDC_SUCCESS,         IDC_FAIL,    IDC_BURN_SEED, IDC_STATUS,
                                   IDC_READERS,         IDC_SEAL,    IDC_UTC_TIME,  IDC_SEED,
                                   IDC_CSV_NAME,        IDC_SAVE_CSV};
    std::vector<std::string> state;
    for (int id : kIds)
        state.push_back(std::to_string(id) + "|" + Narrow(window.dlg().ui.GetText(id)) + "|" +
                        std::to_string(window.Visible(id)) + std::to_string(window.Enabled(id)) +
                        std::to_string(window.dlg().ui.IsChecked(id)));
    state.push_back(std::to_string(window.ListRows(IDC_LOG_LIST).size()));
    return state;
}

// Runs body on a thread of its own while the window serves; false when it did not finish in
// time (the thread is then left to finish with the boxes answered, so the test ends).
bool RunBesideTheWindow(MainWindowDriver& window, const std::function<void()>& body,
                        int milliseconds = 5000) {
    std::atomic<bool> finished{false};
    std::thread thread([&] {
        body();
        finished = true;
    });
    const bool inTime = window.ServeUntil([&] { return finished.load(); }, milliseconds);
    if (!inTime) {
        window.HoldBoxes(false);
        window.ServeUntil([&] { return finished.load(); }, 10000);
    }
    if (finished)
        thread.join();
    else
        thread.detach();
    return inTime;
}

void OpensWithEveryControlInItsStartUpState(MainWindowDriver& window) {
    struct Expected {
        int id;
        const char* text;
        bool visible;
        bool enabled;
    };
    const Expected table[] = {
        {IDC_SELECT_SEEDS_FILE, "📂 select seeds file...", false, true},
        {IDC_SEEDS_FILE_PATH, "", false, true},
        {IDC_SERIAL, "", true, true},
        {IDC_TIME, "", true, true},
        {IDC_TOTAL, "0", true, true},
        {IDC_SUCCESS, "0", true, true},
        {IDC_FAIL, "0", true, true},
        {IDC_BURN_SEED, "🔥 BURN SEED", true, true},
        {IDC_STATUS, "", false, true},
        {IDC_CLEAR_LOG, "clear log", true, true},
        {IDC_CONNECT, "🔌connect", true, true},
        {IDC_SEAL, "Seal", false, true},
        {IDC_UTC_TIME, "2019/07/05/08/03/09", true, true},
        {IDC_CURRENT_TIME, "🔄 current time", true, true},
        {IDC_SET_TIME, "🕐 SET TIME", true, true},
        {IDC_SEED, "", true, true},
        {IDC_CLEAR_SEED, "⌫ clear", true, true},
        {IDC_RANDOM_SEED, "🔂 random", true, true},
        {IDC_SAVE_CSV, "save as CSV* file", true, true},
        {IDC_RANDOM_AFTER_BURN, "random seed after each successful burn", true, true},
        {IDC_ONLINE_DOCS, "🔗 online documentation", true, true},
        {IDC_TEST_SEED, "🔗 test current seed", true, true},
    };
    WindowOps& ui = window.dlg().ui;
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(Narrow(ui.GetText(e.id)), e.text);
        EXPECT_EQ(window.Visible(e.id), e.visible);
        EXPECT_EQ(window.Enabled(e.id), e.enabled);
    }
    // The proposed CSV name in the disabled edit; both options unticked.
    EXPECT_TRUE(std::regex_match(Narrow(ui.GetText(IDC_CSV_NAME)), std::regex("[0-9]{5}\\.csv")))
        << Narrow(ui.GetText(IDC_CSV_NAME));
    EXPECT_TRUE(window.Visible(IDC_CSV_NAME));
    EXPECT_FALSE(window.Enabled(IDC_CSV_NAME));
    EXPECT_FALSE(ui.IsChecked(IDC_SAVE_CSV));
    EXPECT_FALSE(ui.IsChecked(IDC_RANDOM_AFTER_BURN));
    // No reader here: an empty reader list; a log list with its two columns and no rows.
    EXPECT_EQ(ui.ComboSelected(IDC_READERS), -1);
    EXPECT_EQ(window.ListHeadings(IDC_LOG_LIST),
              (std::vector<std::u16string>{u"Serial Number", u"State"}));
    EXPECT_EQ(window.ListRows(IDC_LOG_LIST), Rows{});
    EXPECT_EQ(window.Result(), -1);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{});
}

// The reader monitor ran from start-up until the loops were stopped, and may have listed the
// readers of the machine's PC/SC service (the bench's, when the tests run on it).
void ForgetListedReaders(WindowOps& ui) {
    while (ui.ComboCount(IDC_READERS) > 0) ui.ComboDelete(IDC_READERS, 0);
}

void EnterOutsidePushButtonsEscapeAndTheCloseBoxEndIt(const WindowOpener& open) {
    struct Case {
        const char* name;
        std::function<void(MainWindowDriver&)> act;
        int result;  // -1: the window stays open
    };
    const Case cases[] = {
        {"Enter in the seed field", [](MainWindowDriver& w) { w.Press(IDC_SEED, Key::Enter); },
         IDOK},
        {"Enter in the UTC time field",
         [](MainWindowDriver& w) { w.Press(IDC_UTC_TIME, Key::Enter); }, IDOK},
        {"Enter in the reader field",
         [](MainWindowDriver& w) {
             w.Type(IDC_READERS, u"typed reader");
             w.Press(IDC_READERS, Key::Enter);
             // Typed text is no reader: it does not join the list either.
             EXPECT_EQ(w.dlg().ui.ComboCount(IDC_READERS), 0);
         },
         IDOK},
        {"Escape", [](MainWindowDriver& w) { w.Press(IDC_SEED, Key::Escape); }, IDCANCEL},
        {"close box", [](MainWindowDriver& w) { w.CloseBox(); }, IDCANCEL},
        {"Enter on a push button clicks it",
         [](MainWindowDriver& w) { w.Press(IDC_CLEAR_LOG, Key::Enter); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MainWindowDriver> window = open();
        StopLoops(window->dlg());  // the reader monitor would empty the serial (no readers here)
        ForgetListedReaders(window->dlg().ui);
        window->dlg().ui.ListInsertRow(IDC_LOG_LIST, 0, {u"0123456789", u"Successful operation"});
        window->dlg().ui.SetText(IDC_SERIAL, u"2101234567");
        c.act(*window);
        window->ServeUntil([&] { return window->Result() != -1; }, c.result == -1 ? 300 : 5000);
        EXPECT_EQ(window->Result(), c.result);
        if (c.result == -1) {
            EXPECT_EQ(window->ListRows(IDC_LOG_LIST), Rows{});  // clear log ran
            continue;
        }
        window->ShutDown();
        // OK copies the bound controls back into their members; Cancel does not.
        EXPECT_EQ(window->dlg().state.m_strSerial.Get(),
                  c.result == IDOK ? u"2101234567" : std::u16string());
    }
}

void ClicksReachTheirHandlers(MainWindowDriver& window) {
    WindowOps& ui = window.dlg().ui;
    window.Click(IDC_RANDOM_SEED);
    EXPECT_TRUE(std::regex_match(Narrow(ui.GetText(IDC_SEED)), std::regex("[A-Z2-7]{32}")));
    window.Click(IDC_CLEAR_SEED);
    EXPECT_EQ(ui.GetText(IDC_SEED), u"");

    // The check box toggles itself; its handler follows it with the CSV name.
    window.Click(IDC_SAVE_CSV);
    EXPECT_TRUE(ui.IsChecked(IDC_SAVE_CSV));
    EXPECT_TRUE(window.Enabled(IDC_CSV_NAME));
    window.Click(IDC_SAVE_CSV);
    EXPECT_FALSE(ui.IsChecked(IDC_SAVE_CSV));
    EXPECT_FALSE(window.Enabled(IDC_CSV_NAME));
    window.Click(IDC_RANDOM_AFTER_BURN);
    EXPECT_TRUE(ui.IsChecked(IDC_RANDOM_AFTER_BURN));

    SetUtcClock([] { return StartUpTime() + std::chrono::hours(25); });
    window.Click(IDC_CURRENT_TIME);
    EXPECT_EQ(ui.GetText(IDC_UTC_TIME), u"2019/07/06/09/03/09");
    // The library resolved no entry point: SET TIME calls nothing and says so.
    window.Click(IDC_SET_TIME);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{u"operation failed!"});
    EXPECT_EQ(window.Result(), -1);
}

void TypingIntoTheReaderFieldEndsItsSelection(MainWindowDriver& window) {
    StopLoops(window.dlg());  // no reader monitor to change the list from here on
    WindowOps& ui = window.dlg().ui;
    ForgetListedReaders(ui);
    ui.ComboInsert(IDC_READERS, 0, u"Reader A 00 0");
    ui.ComboInsert(IDC_READERS, 1, u"Reader A 00 00");
    window.Pick(IDC_READERS, 0);
    ASSERT_EQ(ui.ComboSelected(IDC_READERS), 0);

    // The field now names the second entry, but typed text is no reader.
    window.Type(IDC_READERS, u"0");
    EXPECT_EQ(ui.ComboSelected(IDC_READERS), -1);
    EXPECT_EQ(ui.GetText(IDC_READERS), u"Reader A 00 00");
    window.Click(IDC_CONNECT);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{u"Please select a card reader!"});
    EXPECT_EQ(g_watchState.load(), 0);

    // Choosing from the list selects again; the entries kept their order.
    window.Pick(IDC_READERS, 1);
    EXPECT_EQ(ui.ComboSelected(IDC_READERS), 1);
    EXPECT_EQ(ui.ComboCount(IDC_READERS), 2);
    EXPECT_EQ(ui.ComboText(IDC_READERS, 0), u"Reader A 00 0");
}

std::vector<std::u16string> Readers(WindowOps& ui) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < ui.ComboCount(IDC_READERS); ++i)
        entries.push_back(ui.ComboText(IDC_READERS, i));
    return entries;
}

void TheReaderListKeepsItsOrderAndTheOperatorsChoice(MainWindowDriver& window) {
    StopLoops(window.dlg());  // the reader monitor's part is played here
    WindowOps& ui = window.dlg().ui;
    ForgetListedReaders(ui);
    // The monitor's thread lists two readers, in the order it inserts them.
    ASSERT_TRUE(RunBesideTheWindow(window, [&] {
        ui.ComboInsert(IDC_READERS, 0, u"Reader B 00 00");
        ui.ComboInsert(IDC_READERS, 0, u"Reader A 00 00");
    }));
    window.Pick(IDC_READERS, 1);
    // A reader comes before the chosen one and another goes: the choice stays with its reader.
    ASSERT_TRUE(RunBesideTheWindow(window, [&] {
        ui.ComboInsert(IDC_READERS, 0, u"Reader 0 00 00");
        ui.ComboDelete(IDC_READERS, 1);
    }));
    EXPECT_EQ(Readers(ui), (std::vector<std::u16string>{u"Reader 0 00 00", u"Reader B 00 00"}));
    EXPECT_EQ(ui.ComboSelected(IDC_READERS), 1);
    EXPECT_EQ(ui.GetText(IDC_READERS), u"Reader B 00 00");
    // The chosen reader goes: nothing is chosen any more.
    ASSERT_TRUE(RunBesideTheWindow(window, [&] { ui.ComboDelete(IDC_READERS, 1); }));
    EXPECT_EQ(Readers(ui), std::vector<std::u16string>{u"Reader 0 00 00"});
    EXPECT_EQ(ui.ComboSelected(IDC_READERS), -1);
}

void BurnSeedArmsOnePressAndPausesItsButton(MainWindowDriver& window) {
    StopLoops(window.dlg());
    WindowOps& ui = window.dlg().ui;
    // A seed too short is refused in the application's box and nothing is armed.
    window.Type(IDC_SEED, u"JBSW Y3DP");
    window.Click(IDC_BURN_SEED);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{u"Seed too short"});
    EXPECT_EQ(window.dlg().state.m_bBurning.load(), 0);
    EXPECT_EQ(ui.GetText(IDC_BURN_SEED), u"🔥 BURN SEED");
    EXPECT_TRUE(window.Enabled(IDC_BURN_SEED));

    window.Type(IDC_SEED, u" EHPK 3pxp==");
    window.Click(IDC_BURN_SEED);
    EXPECT_EQ(ui.GetText(IDC_SEED), u"JBSWY3DPEHPK3PXP");  // cleaned up by the press
    EXPECT_EQ(ui.GetText(IDC_BURN_SEED), u"Stop");
    EXPECT_EQ(window.dlg().state.m_bBurning.load(), 1);
    EXPECT_FALSE(window.Enabled(IDC_BURN_SEED));
    // Meanwhile the window serves a background thread's request, the button still paused.
    bool disabledWhenServed = false;
    EXPECT_TRUE(RunBesideTheWindow(window, [&] {
        ui.RunOnUiThread([&] { disabledWhenServed = !window.Enabled(IDC_BURN_SEED); });
    }));
    EXPECT_TRUE(disabledWhenServed);
    EXPECT_TRUE(window.ServeUntil([&] { return window.Enabled(IDC_BURN_SEED); }, 3000));

    // Stop disarms.
    window.Click(IDC_BURN_SEED);
    EXPECT_EQ(ui.GetText(IDC_BURN_SEED), u"🔥 BURN SEED");
    EXPECT_EQ(window.dlg().state.m_bBurning.load(), 0);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{});
}

// A token on the reader for the burn: it answers with its serial number and takes the seed,
// or refuses it with kBurnResult.
constexpr char kSerial[] = "2101234567";
std::atomic<int> g_burnResult{0};
extern "C" int ScriptedReadSnAndTime(const char*, char* serial, int* serialLength, char* time,
                                     int* timeLength) {
    std::strcpy(serial, kSerial);
    *serialLength = static_cast<int>(std::strlen(kSerial));
    std::strcpy(time, "2026/12/13/00/00/00");
    *timeLength = 19;
    return 0;
}
extern "C" int ScriptedVerify(const char*, const char*) {
    return 0;
}
extern "C" int ScriptedBurnSeed(const char*, const char*, unsigned char*, int) {
    return g_burnResult.load();
}

void ABurnShowsItsRowCountersAndANewSeed(MainWindowDriver& window) {
    StopLoops(window.dlg());
    WindowOps& ui = window.dlg().ui;
    g_tokenApi = {&ScriptedReadSnAndTime, &ScriptedVerify, nullptr,
                  &ScriptedBurnSeed,      nullptr,         nullptr};
    window.dlg().state.m_strSerial.Set(u"2101234567");
    window.Click(IDC_RANDOM_AFTER_BURN);
    window.Type(IDC_SEED, u"JBSWY3DPEHPK3PXP");
    auto burn = [&] {
        window.Click(IDC_BURN_SEED);
        ASSERT_EQ(window.dlg().state.m_bBurning.load(), 1);
        // The token watch thread burns the token lying on the reader.
        EXPECT_TRUE(RunBesideTheWindow(
            window, [&] { BurnCurrentToken(window.dlg(), u"Ondrel Reader 00 00"); }));
        EXPECT_EQ(ui.GetText(IDC_BURN_SEED), u"🔥 BURN SEED");
        EXPECT_EQ(window.dlg().state.m_bBurning.load(), 0);
        window.ServeUntil([&] { return window.Enabled(IDC_BURN_SEED); }, 3000);
    };

    g_burnResult = 0;
    burn();
    EXPECT_EQ(window.ListRows(IDC_LOG_LIST), (Rows{{u"2101234567", u"Successful operation"}}));
    EXPECT_EQ(ui.GetText(IDC_TOTAL), u"1");
    EXPECT_EQ(ui.GetText(IDC_SUCCESS), u"1");
    EXPECT_EQ(ui.GetText(IDC_FAIL), u"0");
    const std::u16string renewed = ui.GetText(IDC_SEED);
    EXPECT_TRUE(std::regex_match(Narrow(renewed), std::regex("[A-Z2-7]{32}"))) << Narrow(renewed);
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{});

    // A refused burn: its box, its row on top, the Fail counter; the seed stays.
    g_burnResult = -5;
    burn();
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{u"CardBurnSeed failed!"});
    EXPECT_EQ(window.ListRows(IDC_LOG_LIST), (Rows{{u"2101234567", u"Operation failed"},
                                                   {u"2101234567", u"Successful operation"}}));
    EXPECT_EQ(ui.GetText(IDC_TOTAL), u"2");
    EXPECT_EQ(ui.GetText(IDC_SUCCESS), u"1");
    EXPECT_EQ(ui.GetText(IDC_FAIL), u"1");
    EXPECT_EQ(ui.GetText(IDC_SEED), renewed);
    g_tokenApi = {};
}

void ClearLogEmptiesTheListAndNothingElse(MainWindowDriver& window) {
    WindowOps& ui = window.dlg().ui;
    ui.ListInsertRow(IDC_LOG_LIST, 0, {u"0123456789", u"Successful operation"});
    ui.ListInsertRow(IDC_LOG_LIST, 0, {u"0123456790", u"Operation failed"});
    ui.SetInt(IDC_TOTAL, 2);
    ui.SetInt(IDC_SUCCESS, 1);
    ui.SetInt(IDC_FAIL, 1);
    g_totalCount = 2;
    window.Click(IDC_CLEAR_LOG);
    EXPECT_EQ(window.ListRows(IDC_LOG_LIST), Rows{});
    EXPECT_EQ(window.ListHeadings(IDC_LOG_LIST),
              (std::vector<std::u16string>{u"Serial Number", u"State"}));
    EXPECT_EQ(ui.GetText(IDC_TOTAL), u"2");
    EXPECT_EQ(ui.GetText(IDC_SUCCESS), u"1");
    EXPECT_EQ(ui.GetText(IDC_FAIL), u"1");
    EXPECT_EQ(g_totalCount.load(), 2);
}

void TheRefreshShowsTheMembersAndChangesNothingElse(MainWindowDriver& window) {
    // The reader monitor would clear the serial and time between our steps (no readers here).
    StopLoops(window.dlg());
    WindowOps& ui = window.dlg().ui;
    window.Type(IDC_SEED, u"JBSWY3DPEHPK3PXP");
    const std::vector<std::string> before = Snapshot(window);
    ui.PostUpdateView();
    window.ServeUntil([] { return false; }, 200);
    EXPECT_EQ(Snapshot(window), before);

    window.dlg().state.m_strSerial.Set(u"2101234567");
    window.dlg().state.m_strTime.Set(u"2026/12/11/15/00/00");
    ui.PostUpdateView();
    EXPECT_EQ(ui.GetText(IDC_SERIAL), u"");  // posted, not sent
    EXPECT_TRUE(window.ServeUntil([&] { return ui.GetText(IDC_TIME) != u""; }));
    EXPECT_EQ(ui.GetText(IDC_SERIAL), u"2101234567");
    EXPECT_EQ(ui.GetText(IDC_TIME), u"2026/12/11/15/00/00");
}

void TheKeyDialogRefusesAShortKeyAndEscapeKeepsTheKey(MainWindowDriver& window) {
    const std::u16string keyBefore = g_customerKey.Get();
    ASSERT_EQ(keyBefore.size(), 32u);  // start-up derived the working key
    const DialogRun run =
        window.RunMenuDialog(ID_ABOUT_ONDREL, {{DialogStep::Type, IDC_KEY_EDIT, u"00 11 22 33"},
                                               {DialogStep::Press, 0, u"", Key::Enter},
                                               {DialogStep::Press, 0, u"", Key::Escape}});
    EXPECT_EQ(run.title, u"About Ondrel");
    EXPECT_EQ(run.openAfterStep, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{u"Key must be 16 bytes!"});
    EXPECT_EQ(g_customerKey.Get(), keyBefore);
    EXPECT_EQ(window.Result(), -1);
}

void TheAboutItemOpensTheAboutBoxWhichEnterCloses(MainWindowDriver& window) {
    const DialogRun run =
        window.RunMenuDialog(IDM_ABOUTBOX, {{DialogStep::Press, 0, u"", Key::Enter}});
    EXPECT_EQ(run.title, u"TAMREK Ondrel");
    EXPECT_EQ(run.openAfterStep, std::vector<bool>{false});
    EXPECT_EQ(window.Result(), -1);
}

void EndingWhileABackgroundBoxIsOpenEndsTheBoxAndTheWindow(MainWindowDriver& window) {
    // A burn's result box, shown for a background thread; the operator closes the window
    // instead of answering it. The box goes with the window and the thread goes on.
    window.HoldBoxes(true);
    bool boxWasOpen = false;
    window.OnBoxOpen([&] {
        boxWasOpen = true;
        window.CloseBox();
    });
    const bool returned =
        RunBesideTheWindow(window, [&] { window.dlg().ui.MessageBox(u"CardBurnSeed failed!"); });
    EXPECT_TRUE(boxWasOpen);
    EXPECT_TRUE(returned) << "the box outlived the window: its thread waited for the operator";
    EXPECT_EQ(window.Result(), IDCANCEL);
    window.ShutDown();
    EXPECT_FALSE(window.BoxOpen());
    // Later boxes of background threads are not shown any more.
    EXPECT_TRUE(RunBesideTheWindow(window, [&] { window.dlg().ui.MessageBox(u"never shown"); }));
    EXPECT_EQ(window.AnsweredBoxes(), std::vector<std::u16string>{});
}

// Runs a case that needs one window.
std::function<void(const WindowOpener&)> OnOneWindow(void (*check)(MainWindowDriver&)) {
    return [check](const WindowOpener& open) {
        std::unique_ptr<MainWindowDriver> window = open();
        check(*window);
    };
}

}  // namespace

std::chrono::sys_seconds StartUpTime() {
    return std::chrono::sys_seconds(std::chrono::seconds(1562313789));
}

const std::vector<WindowCase>& SharedWindowCases() {
    static const std::vector<WindowCase> cases = {
        {"OpensWithEveryControlInItsStartUpState",
         OnOneWindow(&OpensWithEveryControlInItsStartUpState)},
        {"EnterOutsidePushButtonsEscapeAndTheCloseBoxEndIt",
         &EnterOutsidePushButtonsEscapeAndTheCloseBoxEndIt},
        {"ClicksReachTheirHandlers", OnOneWindow(&ClicksReachTheirHandlers)},
        {"TypingIntoTheReaderFieldEndsItsSelection",
         OnOneWindow(&TypingIntoTheReaderFieldEndsItsSelection)},
        {"TheReaderListKeepsItsOrderAndTheOperatorsChoice",
         OnOneWindow(&TheReaderListKeepsItsOrderAndTheOperatorsChoice)},
        {"BurnSeedArmsOnePressAndPausesItsButton",
         OnOneWindow(&BurnSeedArmsOnePressAndPausesItsButton)},
        {"ABurnShowsItsRowCountersAndANewSeed", OnOneWindow(&ABurnShowsItsRowCountersAndANewSeed)},
        {"ClearLogEmptiesTheListAndNothingElse",
         OnOneWindow(&ClearLogEmptiesTheListAndNothingElse)},
        {"TheRefreshShowsTheMembersAndChangesNothingElse",
         OnOneWindow(&TheRefreshShowsTheMembersAndChangesNothingElse)},
        {"TheKeyDialogRefusesAShortKeyAndEscapeKeepsTheKey",
         OnOneWindow(&TheKeyDialogRefusesAShortKeyAndEscapeKeepsTheKey)},
        {"TheAboutItemOpensTheAboutBoxWhichEnterCloses",
         OnOneWindow(&TheAboutItemOpensTheAboutBoxWhichEnterCloses)},
        {"EndingWhileABackgroundBoxIsOpenEndsTheBoxAndTheWindow",
         OnOneWindow(&EndingWhileABackgroundBoxIsOpenEndsTheBoxAndTheWindow)},
    };
    return cases;
}

}  // namespace window_table
