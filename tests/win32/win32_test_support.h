// Test support for the Win32 window: the window-table adapter, reading controls back, and a
// message pump with a deadline.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/window_table/main_window_table.h"

// Reports the main window's controls as the Win32 dialog shows them.
class Win32MainWindowAdapter : public window_table::WindowAdapter {
  public:
    explicit Win32MainWindowAdapter(HWND dialog) : dialog_(dialog) {}
    std::vector<window_table::ObservedControl> Controls() override;
    window_table::PixelRect ToPixels(int x, int y, int width, int height) override;

  private:
    HWND dialog_;
};

std::string TextOf(HWND window);
std::string ClassOf(HWND window);
std::string ListCell(HWND list, int row, int column);

// Dispatches this thread's messages (dialog keys included) until done() holds or the deadline
// passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 5000);

// Runs step from a timer of this thread, which modal loops serve too, every 20 ms until it
// returns true: what a test does inside a modal dialog or message box.
void RepeatInModalLoop(std::function<bool()> step);

// The visible top-level window of the given caption whose thread is thread (0: any); null if none.
HWND FindTopLevel(const std::string& caption, DWORD thread = 0);
