#include "app/win32/thread_message_boxes.h"

#include <algorithm>

namespace {

// The box being shown on this thread: its registry, and the box once created.
struct ShowingBox {
    ThreadMessageBoxes* owner = nullptr;
    HWND box = nullptr;
};
thread_local ShowingBox t_showing;

}  // namespace

void ThreadMessageBoxes::Show(const std::function<void()>& show) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) return;
    }
    // The box's window is the first one this thread creates while it shows the box; a hook of
    // this thread alone learns its handle.
    t_showing = {this, nullptr};
    HHOOK hook = SetWindowsHookExW(WH_CBT, &ThreadMessageBoxes::OnWindowCreated, nullptr,
                                   GetCurrentThreadId());
    show();
    if (hook) UnhookWindowsHookEx(hook);
    if (t_showing.box) Gone(t_showing.box);
    t_showing = {};
}

void ThreadMessageBoxes::EndAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    for (HWND box : open_) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK ThreadMessageBoxes::OnWindowCreated(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_showing.owner && !t_showing.box) {
        t_showing.box = reinterpret_cast<HWND>(wParam);
        t_showing.owner->Created(t_showing.box);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ThreadMessageBoxes::Created(HWND box) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ended meanwhile: the box is answered as soon as its own loop runs.
    if (ended_)
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    else
        open_.push_back(box);
}

void ThreadMessageBoxes::Gone(HWND box) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), box), open_.end());
}
