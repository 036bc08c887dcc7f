// The reader monitor pass against scripted listings, one step after the other on one window.
#include <gtest/gtest.h>

#include "loops/loops.h"
#include "res/resource.h"
#include "tests/loops/scripted_stack.h"
#include "tests/support/fake_window.h"

namespace {

// Below -1, so it cannot be confused with the -1 that asks for no selection or with any entry
// index.
constexpr int kKeep = -2;  // leave the operator's selection as it is

// One monitor pass and the dialog state expected after it; the steps share one dialog, so each
// starts from the list and selection the step before left.
struct Step {
    const char* what;
    int selectBefore;  // entry the operator selects before the pass, -1 none, kKeep
    // What List returns: 0 hands the listing to the pass, -1 is a failure with no text appended.
    int listResult;
    // Reader names, each followed by the [E] marker.
    std::u16string listing;
    Texts entries;  // the reader list after the pass
    // Index of the selected entry after the pass, -1 for none.
    int selected;
    bool displayCleared;  // serial and time emptied
    bool flagsSet;        // both per-placement flags set to 1
    bool statusCleared;   // otherwise left as it was
};

// Order matters. For example, after "three readers listed" the list is Alpha, Reader, Gamma;
// selecting 2 (Gamma) and listing only Reader and Gamma leaves the selection on 1. Likewise,
// Reader stays while "Reader 2" is listed, and "Reader 2" is appended after it.
const Step kSteps[] = {
    {"first reader appears", kKeep, 0, u"Alpha[E]", {u"Alpha"}, -1, false, false, true},
    {"new reader appended, selection stays",
     0,
     0,
     u"Alpha[E]Beta[E]",
     {u"Alpha", u"Beta"},
     0,
     false,
     false,
     true},
    {"a name listed twice is inserted once",
     kKeep,
     0,
     u"Beta[E]Alpha[E]Beta[E]",
     {u"Alpha", u"Beta"},
     0,
     false,
     false,
     true},
    {"removed reader goes with its selection",
     1,
     0,
     u"Alpha[E]",
     {u"Alpha"},
     -1,
     false,
     false,
     true},
    {"three readers listed",
     kKeep,
     0,
     u"Alpha[E]Reader[E]Gamma[E]",
     {u"Alpha", u"Reader", u"Gamma"},
     -1,
     false,
     false,
     true},
    {"a selection follows its entry when an earlier one goes",
     2,
     0,
     u"Reader[E]Gamma[E]",
     {u"Reader", u"Gamma"},
     1,
     false,
     false,
     true},
    {"a removed name inside a longer one stays",
     kKeep,
     0,
     u"Reader 2[E]Gamma[E]",
     {u"Reader", u"Gamma", u"Reader 2"},
     1,
     false,
     false,
     true},
    {"a name containing the marker splits",
     kKeep,
     0,
     u"Reader 2[E]Gamma[E]Ek [E] One[E]",
     {u"Reader", u"Gamma", u"Reader 2", u"Ek ", u" One"},
     1,
     false,
     false,
     true},
    {"no empty entry from a marker at a name's end",
     kKeep,
     0,
     u"Gamma[E]Ek[E][E]",
     {u"Gamma", u"Ek"},
     0,
     false,
     false,
     true},
    {"failed listing empties the list and the display only",
     kKeep,
     -1,
     u"",
     {},
     -1,
     true,
     false,
     false},
    {"readers come back after a failure",
     kKeep,
     0,
     u"Alpha[E]Beta[E]",
     {u"Alpha", u"Beta"},
     -1,
     false,
     false,
     true},
    {"empty listing empties the list and sets both flags", kKeep, 0, u"", {}, -1, true, true, true},
};

TEST(ReaderMonitor, KeepsTheReaderListInStepWithTheListing) {
    ScriptedPcsc readers;
    FakeDialog d;
    // Checked after every step: no pass may change the chosen reader name.
    g_readerName.Set(u"Chosen");

    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        // Applied before the display is primed, so the selection counts as operator input.
        if (step.selectBefore != kKeep) d.ui.SelectComboEntry(IDC_READERS, step.selectBefore);
        // Serial, time, status and both flags are reset each step, so whether a pass cleared or
        // set them shows against known values.
        d.state.m_strSerial.Set(u"SERIAL");
        d.state.m_strTime.Set(u"TIME");
        d.state.m_strStatus.Set(u"STATUS");
        g_readPending = 0;
        g_burnPending = 0;
        // The fake's counters add up across steps, so each step compares only the difference.
        const int updatesBefore = d.ui.updatesPosted();
        const int requestsBefore = d.ui.comboRequests();
        readers.SetListing(step.listResult, step.listing);

        // The pass runs once on this thread and returns; it does not loop.
        EXPECT_EQ(ReaderMonitorThread(d.dlg), 0);
        EXPECT_EQ(d.ui.comboRequests() - requestsBefore, 1) << "one request to the UI thread";

        EXPECT_EQ(d.ui.control(IDC_READERS).combo, step.entries);
        EXPECT_EQ(d.ui.ComboSelected(IDC_READERS), step.selected);
        EXPECT_EQ(d.state.m_strSerial.Get(), step.displayCleared ? u"" : u"SERIAL");
        EXPECT_EQ(d.state.m_strTime.Get(), step.displayCleared ? u"" : u"TIME");
        EXPECT_EQ(g_readPending.load(), step.flagsSet ? 1 : 0);
        EXPECT_EQ(g_burnPending.load(), step.flagsSet ? 1 : 0);
        EXPECT_EQ(d.state.m_strStatus.Get(), step.statusCleared ? u"" : u"STATUS");
        EXPECT_EQ(g_readerName.Get(), u"Chosen");
        // Every step empties at least one primed text (the status, or the serial and time), so
        // each step must post an update.
        EXPECT_GT(d.ui.updatesPosted(), updatesBefore);
    }
    // Resets the global so later tests start with no chosen name.
    g_readerName.Set(std::u16string());
}

// A refresh is posted when a pass changed a bound text, and only then.
TEST(ReaderMonitor, PostsARefreshOnlyWhenABoundTextChanged) {
    struct Pass {
        const char* what;
        int selectBefore;
        int listResult;
        std::u16string listing;
        std::u16string serialBefore, statusBefore;
        // Updates expected from this pass alone: 1 only when the pass empties a serial or status
        // that was non-empty.
        int refreshes;
    };
    // A failed listing empties a shown serial but keeps the status. A successful listing empties
    // the status, and an empty one also empties the serial.
    const Pass passes[] = {
        {"readers appear", kKeep, 0, u"Alpha[E]Beta[E]", u"", u"", 0},
        {"none selected: the request for one comes and goes", -1, 0, u"Alpha[E]Beta[E]", u"", u"",
         0},
        {"one selected", 1, 0, u"Alpha[E]Beta[E]", u"", u"", 0},
        {"a status left from before is cleared", kKeep, 0, u"Alpha[E]", u"", u"STATUS", 1},
        {"the listing fails, nothing shown", kKeep, -1, u"", u"", u"", 0},
        {"the listing fails, a serial shown", kKeep, -1, u"", u"SERIAL", u"", 1},
        {"no readers, nothing shown", kKeep, 0, u"", u"", u"", 0},
        {"no readers, a serial shown", kKeep, 0, u"", u"SERIAL", u"", 1},
    };
    ScriptedPcsc readers;
    FakeDialog d;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.what);
        if (pass.selectBefore != kKeep) d.ui.SelectComboEntry(IDC_READERS, pass.selectBefore);
        d.state.m_strSerial.Set(pass.serialBefore);
        d.state.m_strStatus.Set(pass.statusBefore);
        readers.SetListing(pass.listResult, pass.listing);
        const int before = d.ui.updatesPosted();
        ReaderMonitorThread(d.dlg);
        EXPECT_EQ(d.ui.updatesPosted() - before, pass.refreshes);
        EXPECT_EQ(d.state.m_strSerial.Get(), pass.refreshes ? u"" : pass.serialBefore);
        // The status is cleared only when the listing succeeds.
        EXPECT_EQ(d.state.m_strStatus.Get(), pass.listResult == 0 ? u"" : pass.statusBefore);
    }
}

// While the token watch loop runs, the token's display is its own: a listing that fails or comes
// back empty for a moment leaves the serial number under an armed burn, which the watch pass
// would otherwise find gone and fail with "No card detected!".
TEST(ReaderMonitor, LeavesTheTokenDisplayToARunningWatchLoop) {
    ScriptedPcsc readers;
    FakeDialog d;
    // Marks the watch loop as running; it is reset at the end so it cannot leak into later tests.
    g_watchState = 1;
    // Both a failed listing (-1) and an empty successful one (0) must leave the token display
    // alone.
    for (int listResult : {-1, 0}) {
        SCOPED_TRACE(listResult);
        d.state.m_strSerial.Set(u"SERIAL");
        d.state.m_strTime.Set(u"TIME");
        readers.SetListing(listResult, u"");
        ReaderMonitorThread(d.dlg);
        EXPECT_EQ(d.state.m_strSerial.Get(), u"SERIAL");
        EXPECT_EQ(d.state.m_strTime.Get(), u"TIME");
        // The reader list is still emptied; only the serial and time are left to the watch loop.
        EXPECT_TRUE(d.ui.control(IDC_READERS).combo.empty());
    }
    g_watchState = 0;
}

}  // namespace
