// Waiting for news from the resource manager instead of asking it again and again: a change of
// the reader set (a reader plugged in or out) or of one reader's state (a token laid on or
// lifted, the reader gone), woken early from another thread. No Qt.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "token/pcsc_readers.h"  // ReaderName

// How a wait ended.
enum class ReaderWait {
    Changed,   // the resource manager reported a change
    TimedOut,  // nothing changed within the time given
    Woken,     // Wake() was called
    Failed,    // no service, or the reader cannot report its state: the caller keeps its pace
};

// One waiting thread per object; Wake() from any thread. The object owns its context: it is
// established at the first wait, and again after a wait found it dead (the service stopped or
// restarted).
class ReaderEvents {
  public:
    ReaderEvents() = default;
    ~ReaderEvents();
    ReaderEvents(const ReaderEvents&) = delete;
    ReaderEvents& operator=(const ReaderEvents&) = delete;

    // Waits until a reader is added or removed. `known` are the names of the last listing: their
    // removal ends the wait on every stack, and their number tells the stacks that compare the
    // count of readers (WinSCard, later pcsc-lite) what the caller has seen, so that a reader
    // added just before the wait ends it at once.
    ReaderWait WaitForReaderSet(const std::vector<ReaderName>& known,
                                std::chrono::milliseconds timeout);

    // Waits until the named reader's state differs from what the caller saw (`tokenSeen`: a
    // token answered on it) or changes: a token laid on or lifted, the reader gone. Failed at
    // once when the reader is unknown to the resource manager.
    ReaderWait WaitForReader(const ReaderName& name, bool tokenSeen,
                             std::chrono::milliseconds timeout);
    // What the last WaitForReader learnt of its reader; meaningful after it returned Changed or
    // TimedOut. kUnknown when the reader is gone or the resource manager cannot tell.
    enum class Presence { kToken, kNoToken, kUnknown };
    Presence WatchedPresence() const;
    // The resource manager's count of tokens laid on and lifted on that reader, as the last wait
    // learnt it: a token swapped between two waits changes it even when both saw a token.
    uint32_t WatchedPlacements() const { return watchedKnown_ ? watchedState_ >> 16 : 0; }

    // Ends the wait in progress, or else makes the next one return Woken at once.
    void Wake();

  private:
    bool EnsureContext();
    void DropContext();
    // Runs one SCardGetStatusChange; maps the result and drops a dead context.
    ReaderWait Wait(void* states, uint32_t count, std::chrono::milliseconds timeout);

    std::mutex contextLock_;  // guards context_ against Wake() while it is replaced
    std::atomic<intptr_t> context_{0};
    std::atomic<bool> wakePending_{false};

    // The reader set's waiter: the names it was given last and their states, and the low word
    // of the pseudo-reader's state.
    std::vector<ReaderName> setNames_;
    std::vector<uint32_t> setStates_;
    uint32_t pnpState_ = 0;
    bool setKnown_ = false;

    // The last state reported for the watched reader, and its name.
    ReaderName watched_;
    uint32_t watchedState_ = 0;
    bool watchedKnown_ = false;
    // The state last found at odds with what the caller saw; 0 when none.
    uint32_t lastMismatch_ = 0;
};
