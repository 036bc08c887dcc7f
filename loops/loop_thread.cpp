#include "loops/loop_thread.h"

#include <system_error>

#ifdef __linux__
#include <pthread.h>
#endif

namespace {
std::atomic<bool> g_failStarts{false};
}

LoopThread::~LoopThread() {
    // At exit, what the wake reaches may be gone already: a loop that was not stopped before is
    // only asked to stop, and ends when its wait does.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wakeIdle_ = nullptr;
    }
    RequestStop();
    Join();
}

void LoopThread::FailStartsForTesting(bool fail) {
    g_failStarts.store(fail);
}

bool LoopThread::Start(Pass pass, std::chrono::milliseconds pause) {
    return Start(std::move(pass), [pause](LoopThread& loop) { return loop.Pause(pause); });
}

bool LoopThread::Start(Pass pass, Idle idle, Wake wake) {
    if (thread_.joinable() || g_failStarts.load()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = false;
        wakeIdle_ = std::move(wake);
    }
    running_.store(true);
    try {
        thread_ = std::thread(&LoopThread::Run, this, std::move(pass), std::move(idle));
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void LoopThread::RequestStop() {
    Wake wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        wake = wakeIdle_;
    }
    wake_.notify_all();
    // Outside the lock: the wake may take a moment (a request to the resource manager).
    if (wake) wake();
}

bool LoopThread::StopRequested() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopRequested_;
}

void LoopThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void LoopThread::Run(Pass pass, Idle idle) {
#ifdef __linux__
    pthread_setname_np(pthread_self(), name_);
#endif
    while (pass() && idle(*this) && !StopRequested()) {
    }
    running_.store(false);
}

bool LoopThread::Pause(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, pause, [this] { return stopRequested_; });
    return !stopRequested_;
}
