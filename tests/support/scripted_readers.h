// Scripted PC/SC operations for the loops' tests: listings and connection results set by the
// test instead of pcscd. Installs itself through SetReaderAccess and restores the real ones when
// destroyed. Safe to use from the loops' threads.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "token/reader_access.h"

using Texts = std::vector<std::u16string>;

class ScriptedReaders : public ReaderAccess {
  public:
    ScriptedReaders() { SetReaderAccess(this); }
    ~ScriptedReaders() override { SetReaderAccess(nullptr); }

    // What every listing gives from now on: the result and, on 0, the names (each gets "[E]").
    void SetReaders(const Texts& names);
    void SetListingFails();  // -1, nothing listed
    // Listings to give first, one per call, before the standing one (result, text as appended).
    void QueueListing(int result, const std::u16string& text);
    // Whether a token lies on the named reader: Connect gives a handle, else -1.
    void SetToken(const std::u16string& reader, bool present);

    int List(std::u16string& text) override;
    intptr_t Connect(const std::u16string& name) override;
    void Release() override;

    int ListCalls() const { return listCalls_; }
    int ConnectCalls() const { return connectCalls_; }
    int ReleaseCalls() const { return releaseCalls_; }
    std::u16string LastConnected() const;

  private:
    mutable std::mutex lock_;
    int standingResult_ = -1;
    std::u16string standingText_;
    std::deque<std::pair<int, std::u16string>> queued_;
    std::map<std::u16string, bool> tokens_;
    std::u16string lastConnected_;
    intptr_t nextHandle_ = 1000;
    std::atomic<int> listCalls_{0};
    std::atomic<int> connectCalls_{0};
    std::atomic<int> releaseCalls_{0};
};
