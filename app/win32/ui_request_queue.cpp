#include "app/win32/ui_request_queue.h"

// One request and its completion event, which the UI thread (or Close) sets.
struct UiRequestQueue::Request {
    Job job;
    bool ran = false;  // written before the event is set, read after it
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Request() {
        if (done) CloseHandle(done);
    }
};

bool UiRequestQueue::RunAndWait(Job job) {
    auto request = std::make_shared<Request>();
    if (!request->done) return false;
    request->job = std::move(job);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return false;
        queue_.push_back(request);
        // Posting under the lock: the window cannot close (and go away) between queueing and
        // waking.
        wakeUp_();
    }
    WaitForSingleObject(request->done, INFINITE);
    std::lock_guard<std::mutex> lock(mutex_);
    return request->ran;
}

void UiRequestQueue::ServePending() {
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            request = queue_.front();
            queue_.pop_front();
        }
        // Outside the lock: a job may open a modal dialog, inside which further requests are
        // served.
        request->job();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request->ran = true;
        }
        SetEvent(request->done);
    }
}

void UiRequestQueue::Close() {
    std::deque<std::shared_ptr<Request>> refused;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        refused.swap(queue_);
    }
    for (auto& request : refused) SetEvent(request->done);
}

bool UiRequestQueue::IfOpen(const std::function<void()>& action) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    action();
    return true;
}

bool UiRequestQueue::IsClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}
