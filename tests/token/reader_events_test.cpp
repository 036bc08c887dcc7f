// Waiting for reader events over a scripted PC/SC layer: the stacks' ways of reporting a change
// of the reader set, what the caller saw against what the stack reports, and a dead context.
#include "token/reader_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/scripted_pcsc.h"

namespace {

using namespace std::chrono_literals;

const char kPnp[] = "\\\\?PnP?\\Notification";

// Readers and their tokens, answered at once: a wait that finds no change times out.
class ScriptedStack : public scripted_pcsc::Script {
  public:
    struct Reader {
        bool present = false;
        DWORD events = 0;  // counted up by every token laid on or lifted
    };
    // WinSCard and later pcsc-lite compare the caller's count of readers with their own;
    // pcsc-lite 1.9.9 reports the pseudo-reader only when the set changes during a wait.
    explicit ScriptedStack(bool countsReaders) : countsReaders_(countsReaders) {
        scripted_pcsc::SetScript(this);
    }
    ~ScriptedStack() override { scripted_pcsc::SetScript(nullptr); }

    void Toggle(const std::string& name) {
        readers[name].present = !readers[name].present;
        ++readers[name].events;
    }

    std::map<std::string, Reader> readers;
    std::function<void()> duringWait;  // runs inside the next wait with a time-out
    LONG failWith = SCARD_S_SUCCESS;   // the next call's result instead
    int establishes = 0;

    LONG EstablishContext() override {
        ++establishes;
        return SCARD_S_SUCCESS;
    }
    LONG Transmit(const scripted_pcsc::Bytes&, scripted_pcsc::Bytes&) override {
        return SCARD_E_NO_SMARTCARD;
    }
    LONG GetStatusChange(DWORD timeout, SCARD_READERSTATE* states, DWORD count) override {
        if (failWith != SCARD_S_SUCCESS) return std::exchange(failWith, SCARD_S_SUCCESS);
        const size_t before = readers.size();
        if (timeout > 0 && duringWait) std::exchange(duringWait, nullptr)();
        bool changed = false;
        for (DWORD i = 0; i < count; ++i) {
            SCARD_READERSTATE& s = states[i];
            DWORD event;
            if (std::string(s.szReader) == kPnp) {
                const DWORD number = DWORD(readers.size());
                event = countsReaders_ ? number << 16 : 0;
                if (countsReaders_ ? (s.dwCurrentState >> 16) != number : number != before)
                    event |= SCARD_STATE_CHANGED;
            } else if (auto found = readers.find(s.szReader); found == readers.end()) {
                event = SCARD_STATE_UNKNOWN;
                if (!(s.dwCurrentState & SCARD_STATE_UNKNOWN)) event |= SCARD_STATE_CHANGED;
            } else {
                const Reader& r = found->second;
                event = (r.present ? SCARD_STATE_PRESENT : SCARD_STATE_EMPTY) | (r.events << 16);
                if ((s.dwCurrentState & ~DWORD(SCARD_STATE_CHANGED)) != event)
                    event |= SCARD_STATE_CHANGED;
            }
            s.dwEventState = event;
            changed = changed || (event & SCARD_STATE_CHANGED);
        }
        return changed ? SCARD_S_SUCCESS : SCARD_E_TIMEOUT;
    }

  private:
    bool countsReaders_;
};

TEST(ReaderEvents, TheReaderSetOnAStackThatCountsReaders) {
    ScriptedStack stack(true);
    ReaderEvents events;
    // No reader known and none there: a wait, not an endless run of changes.
    EXPECT_EQ(events.WaitForReaderSet({}, 1s), ReaderWait::TimedOut);

    stack.readers["A"];
    EXPECT_EQ(events.WaitForReaderSet({}, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 1s), ReaderWait::TimedOut);
    // A token on a known reader is no change of the set.
    stack.duringWait = [&] { stack.Toggle("A"); };
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 50ms), ReaderWait::TimedOut);

    stack.readers.erase("A");
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 1s), ReaderWait::Changed);
}

TEST(ReaderEvents, TheReaderSetOnAStackThatReportsOnlyChangesDuringTheWait) {
    ScriptedStack stack(false);
    ReaderEvents events;
    EXPECT_EQ(events.WaitForReaderSet({}, 1s), ReaderWait::TimedOut);
    stack.duringWait = [&] { stack.readers["A"]; };
    EXPECT_EQ(events.WaitForReaderSet({}, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 1s), ReaderWait::TimedOut);
    // A known reader that goes ends the wait through its own state.
    stack.duringWait = [&] { stack.readers.erase("A"); };
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 1s), ReaderWait::Changed);
}

TEST(ReaderEvents, OneReaderAgainstWhatTheCallerSaw) {
    ScriptedStack stack(true);
    ReaderEvents events;
    stack.readers["A"];
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::TimedOut);
    stack.duringWait = [&] { stack.Toggle("A"); };
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WaitForReader("A", true, 1s), ReaderWait::TimedOut);
    // Lifted and laid on again between two waits: the count of events tells.
    stack.Toggle("A");
    stack.Toggle("A");
    EXPECT_EQ(events.WaitForReader("A", true, 1s), ReaderWait::Changed);

    // The stack reports a token that the caller could not reach: look again once, then at the
    // caller's pace rather than at once and for ever.
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Failed);
    EXPECT_EQ(events.WaitForReader("A", true, 1s), ReaderWait::TimedOut);

    // A reader the stack does not know reports nothing to wait for.
    EXPECT_EQ(events.WaitForReader("Gone", false, 1s), ReaderWait::Failed);
}

// What the production line takes from the last wait: whether a token lies there, and the count
// that tells a token swapped between two waits from the one that lay there all along.
TEST(ReaderEvents, TheLastReaderWaitTellsPresenceAndPlacements) {
    using Presence = ReaderEvents::Presence;
    ScriptedStack stack(true);
    ReaderEvents events;
    stack.readers["A"];
    EXPECT_EQ(events.WaitForReader("A", false, 0ms), ReaderWait::TimedOut);
    EXPECT_EQ(events.WatchedPresence(), Presence::kNoToken);
    stack.duringWait = [&] { stack.Toggle("A"); };
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WatchedPresence(), Presence::kToken);
    const uint32_t laidOn = events.WatchedPlacements();
    stack.Toggle("A");
    stack.Toggle("A");
    EXPECT_EQ(events.WaitForReader("A", true, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WatchedPresence(), Presence::kToken);
    EXPECT_NE(events.WatchedPlacements(), laidOn);
    // Unplugged: the reader's state says nothing of a token.
    stack.readers.erase("A");
    EXPECT_EQ(events.WaitForReader("A", true, 1s), ReaderWait::Changed);
    EXPECT_EQ(events.WatchedPresence(), Presence::kUnknown);
}

TEST(ReaderEvents, ADeadContextIsReleasedAndANewOneServesTheNextWait) {
    for (const LONG death : {SCARD_E_NO_SERVICE, SCARD_F_COMM_ERROR, SCARD_E_INVALID_HANDLE}) {
        SCOPED_TRACE(death);
        ScriptedStack stack(true);
        stack.readers["A"];
        {
            ReaderEvents events;
            EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::TimedOut);
            stack.failWith = death;
            EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Failed);
            EXPECT_EQ(scripted_pcsc::Held().contexts, 0);
            stack.duringWait = [&] { stack.Toggle("A"); };
            EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Changed);
            EXPECT_EQ(stack.establishes, 2);
        }
        EXPECT_EQ(scripted_pcsc::Held().contexts, 0);
    }
}

TEST(ReaderEvents, AWakeBeforeTheWaitEndsItAtOnceAndOnlyOnce) {
    ScriptedStack stack(true);
    stack.readers["A"];
    ReaderEvents events;
    events.Wake();
    EXPECT_EQ(events.WaitForReader("A", false, 1s), ReaderWait::Woken);
    EXPECT_EQ(events.WaitForReaderSet({"A"}, 1s), ReaderWait::TimedOut);
}

}  // namespace
