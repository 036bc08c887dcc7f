// The main window as it must look when it has opened: every control in tab order with its ID,
// kind, text, position and size in dialog units, visibility and state. Toolkit-free: each window
// (Qt, Win32) brings an adapter that reports what it shows, and the check compares.
#pragma once

#include <string>
#include <vector>

#include "res/templates.h"

namespace window_table {

// What the window shows of one control; position and size in pixels of its client area. A combo
// box's height in the table is that of its dropped-down list; the window reports its field,
// which must fit in it.
struct ObservedControl {
    int id;
    ControlKind kind;
    std::string text;  // UTF-8
    bool visible;
    bool enabled;
    int x, y, width, height;
};

struct PixelRect {
    int x, y, width, height;
};

class WindowAdapter {
  public:
    virtual ~WindowAdapter() = default;
    // Every control of the main window, in tab order.
    virtual std::vector<ObservedControl> Controls() = 0;
    // A rectangle in the window's dialog units as pixels, as the window converts it.
    virtual PixelRect ToPixels(int x, int y, int width, int height) = 0;
};

// Whether the logic's start-up has run (it hides Seal and writes the CSV name and the time), or
// the window is as its template builds it.
enum class StartUp { NotRun, Ran };

// Adds a test failure for every control that differs from the table.
void ExpectMainWindowAsOpened(WindowAdapter& window, StartUp startUp);

}  // namespace window_table
