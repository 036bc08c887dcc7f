// The message boxes that the window's operations show on the threads that ask for them (a
// burn's result on the token watch thread). When the window ends they end with it, answered as
// OK, so that no thread waits for an operator who has closed the program; later ones are not
// shown at all.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

class ThreadMessageBoxes {
  public:
    // Runs show (which shows one box and returns once it is answered) on the calling thread,
    // unless the boxes have been ended.
    void Show(const std::function<void()>& show);
    // Answers every box shown through Show, and refuses later ones. From any thread.
    void EndAll();

  private:
    static LRESULT CALLBACK OnWindowCreated(int code, WPARAM wParam, LPARAM lParam);
    void Created(HWND box);
    void Gone(HWND box);

    std::mutex mutex_;
    std::vector<HWND> open_;
    bool ended_ = false;
};
