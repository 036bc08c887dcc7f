// Synchronous requests from background threads to the UI thread of the Win32 window. A request
// is queued, the window is woken by a posted message, and the caller waits on the request's
// completion event until the UI thread has run it or the queue has been closed; after closing,
// every request is refused at once.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class UiRequestQueue {
  public:
    using Job = std::function<void()>;

    // wakeUp runs under the queue's lock whenever a job is queued: it must only post.
    explicit UiRequestQueue(std::function<void()> wakeUp) : wakeUp_(std::move(wakeUp)) {}
    UiRequestQueue(const UiRequestQueue&) = delete;
    UiRequestQueue& operator=(const UiRequestQueue&) = delete;
    ~UiRequestQueue() { Close(); }

    // From a background thread: true when the job ran, false when it was refused.
    bool RunAndWait(Job job);
    // On the UI thread: runs the jobs queued so far, including those queued while it runs.
    void ServePending();
    // Refuses the pending jobs and every later one.
    void Close();
    // Runs action under the queue's lock unless closed; false when closed.
    bool IfOpen(const std::function<void()>& action);
    bool IsClosed() const;

  private:
    struct Request;

    std::function<void()> wakeUp_;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<Request>> queue_;
    bool closed_ = false;
};
