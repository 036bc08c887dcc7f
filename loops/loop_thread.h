// A background loop on one long-lived thread: runs a pass, waits for the next one to be due, runs
// it, until a pass ends the loop or the owner asks it to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class LoopThread {
  public:
    // A pass returns false to end the loop.
    using Pass = std::function<bool()>;
    // Between two passes: returns when the next pass is due, false when the loop is to end.
    using Idle = std::function<bool(LoopThread&)>;
    // Ends an idle wait early, from another thread.
    using Wake = std::function<void()>;

    // The name the loop's thread carries (shown by ps, top and /proc), at most 15 characters.
    explicit LoopThread(const char* name = "ondrel-loop") : name_(name) {}
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;
    ~LoopThread();

    // Starts the loop; false when the thread could not be started (the loop then does not run).
    // The previous run must have been joined.
    bool Start(Pass pass, Idle idle, Wake wake = {});
    // A loop paced by a fixed pause between passes.
    bool Start(Pass pass, std::chrono::milliseconds pause);
    // True from Start until the loop's thread has finished its last pass.
    bool Running() const { return running_.load(); }
    // The loop ends after the pass in progress, or at once when it is idle.
    void RequestStop();
    // Waits for the thread to end; harmless when none was started.
    void Join();

    // For an idle function: pauses; false when a stop was requested.
    bool Pause(std::chrono::milliseconds pause);
    bool StopRequested();

    // Makes every later Start fail, as when the system has no thread to give.
    static void FailStartsForTesting(bool fail);

  private:
    void Run(Pass pass, Idle idle);

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    Wake wakeIdle_;  // set before the thread starts, read by RequestStop
    const char* name_;
};
