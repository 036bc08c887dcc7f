// Taking a lock on the UI thread that a background thread may hold while it waits for the UI
// thread: the window's pending requests are served while waiting, so the holder can go on.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "dialog/window_ops.h"

template <typename Mutex>
std::unique_lock<Mutex> LockServingWindow(Mutex& mutex, WindowOps& ui) {
    std::unique_lock<Mutex> lock(mutex, std::try_to_lock);
    while (!lock.owns_lock()) {
        ui.ServePendingRequests();  // a no-op off the UI thread
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    return lock;
}
