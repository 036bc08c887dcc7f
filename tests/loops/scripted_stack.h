// Scripted PC/SC operations and a scripted token library, for driving the loops without a daemon.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/fake_window.h"
#include "token/reader_access.h"
#include "token/token_api.h"

// Readers and tokens as the test lays them out; every call is recorded.
class ScriptedPcsc : public ReaderAccess {
  public:
    ScriptedPcsc() { SetReaderAccess(this); }
    ~ScriptedPcsc() override { SetReaderAccess(nullptr); }

    void SetListing(int result, const std::u16string& listing) {
        std::lock_guard<std::mutex> lock(mutex_);
        listResult_ = result;
        listing_ = listing;
        news_.notify_all();
    }
    void LayToken(const std::u16string& reader) {
        std::lock_guard<std::mutex> lock(mutex_);
        tokens_.insert(reader);
        news_.notify_all();
    }
    void LiftToken(const std::u16string& reader) {
        std::lock_guard<std::mutex> lock(mutex_);
        tokens_.erase(reader);
        news_.notify_all();
    }
    // From now on the waits between passes block, without a time-out, until what they wait for
    // changes or a wake comes, as on a stack that reports every change; by default there is
    // nothing to wait for and the loops keep their pace.
    void ReportChanges() {
        std::lock_guard<std::mutex> lock(mutex_);
        reportsChanges_ = true;
    }
    int watchWaits() const { return watchWaits_.load(); }
    // Runs inside every Connect, before it answers (e.g. to block the pass there).
    void OnConnect(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        connectHook_ = std::move(hook);
    }
    Texts connectedNames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connected_;
    }
    int lists() const { return lists_.load(); }
    int releases() const { return releases_.load(); }
    int mostConnectsAtOnce() const { return mostAtOnce_.load(); }

    int List(std::u16string& text) override {
        ++lists_;
        std::lock_guard<std::mutex> lock(mutex_);
        // A deep copy: the test may replace the listing while the pass still holds its text.
        if (listResult_ == 0) text += std::u16string(listing_);
        return listResult_;
    }
    intptr_t Connect(const std::u16string& name) override {
        const int atOnce = ++inConnect_;
        for (int most = mostAtOnce_.load(); atOnce > most;)
            mostAtOnce_.compare_exchange_weak(most, atOnce);
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hook = connectHook_;
        }
        if (hook) hook();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(mutex_);
        connected_.push_back(name);
        --inConnect_;
        return tokens_.count(name) ? 42 : -1;
    }
    void Release() override { ++releases_; }

    ReaderWait WaitForReaderSet(const std::u16string& listing, std::chrono::milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!reportsChanges_) return ReaderWait::Failed;
        news_.wait(lock, [&] {
            return monitorWake_ || listing != (listResult_ == 0 ? listing_ : std::u16string());
        });
        return std::exchange(monitorWake_, false) ? ReaderWait::Woken : ReaderWait::Changed;
    }
    ReaderWait WaitForReader(const std::u16string& name, bool tokenSeen,
                             std::chrono::milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!reportsChanges_) return ReaderWait::Failed;
        ++watchWaits_;
        news_.wait(lock, [&] { return watchWake_ || (tokens_.count(name) > 0) != tokenSeen; });
        return std::exchange(watchWake_, false) ? ReaderWait::Woken : ReaderWait::Changed;
    }
    void WakeMonitor() override {
        std::lock_guard<std::mutex> lock(mutex_);
        monitorWake_ = true;
        news_.notify_all();
    }
    void WakeWatch() override {
        std::lock_guard<std::mutex> lock(mutex_);
        watchWake_ = true;
        news_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable news_;
    bool reportsChanges_ = false, monitorWake_ = false, watchWake_ = false;
    int listResult_ = -1;
    std::u16string listing_;
    std::set<std::u16string> tokens_;
    std::function<void()> connectHook_;
    Texts connected_;
    std::atomic<int> lists_{0}, releases_{0}, inConnect_{0}, mostAtOnce_{0}, watchWaits_{0};
};

// The token library's read entry point, answering with the serial and clock set here. Installs
// itself in g_tokenApi and takes itself out again.
class ScriptedTokenLibrary {
  public:
    ScriptedTokenLibrary();
    ~ScriptedTokenLibrary();

    // What the next reads answer: result, and the bytes put into the serial and clock areas
    // (copied as given, without adding a terminating zero).
    static void Answer(int result, const std::string& serial, const std::string& clock);
    static int reads();
    static std::string lastReader();
};

// Polls until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(3));
