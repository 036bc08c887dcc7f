// Whether a token lies on one reader, waiting for the resource manager to report a change
// instead of asking again and again. One waiting thread per object; Wake from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "token/pcsc_readers.h"  // ReaderName

enum class Presence { kToken, kNoToken, kUnknown };

class ReaderPresence {
  public:
    explicit ReaderPresence(ReaderName name) : name_(std::move(name)) {}
    ~ReaderPresence();
    ReaderPresence(const ReaderPresence&) = delete;
    ReaderPresence& operator=(const ReaderPresence&) = delete;

    // Waits until the reader's state differs from the one this call returned last (at once the
    // first time), at most timeout, and returns what lies on it then. kUnknown when the resource
    // manager cannot tell (no service, the reader gone, a wake): the caller keeps its own pace.
    Presence Wait(std::chrono::milliseconds timeout);
    // The resource manager's count of tokens laid on and lifted, as the last wait reported it:
    // a token swapped between two waits changes it even when both waits saw a token.
    uint32_t Placements() const { return known_ >> 16; }
    // Ends the wait in progress; harmless when none is.
    void Wake();

  private:
    bool EnsureContext();
    void DropContext();

    const ReaderName name_;
    std::mutex contextLock_;  // guards context_ against Wake() while it is replaced
    std::atomic<intptr_t> context_{0};
    uint32_t known_ = 0;  // the last event state; 0 unaware
};
