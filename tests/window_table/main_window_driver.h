// The main window as the operator drives it, toolkit-free: each window (Qt, Win32) brings a
// driver that opens it with the logic started, acts on its controls by ID and reports what they
// show, so that one table of cases runs against both windows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_state.h"

namespace window_table {

enum class Key { Enter, Escape };

// One step of the operator in a modal dialog opened from the menu.
struct DialogStep {
    enum Kind { Type, Press } kind;
    int id = 0;            // Type: the field
    std::u16string text;   // Type: what the field holds afterwards
    Key key = Key::Enter;  // Press: to the focused control
};

// What a modal dialog showed while its steps ran.
struct DialogRun {
    std::u16string title;
    // After each step: whether the dialog was still open.
    std::vector<bool> openAfterStep;
};

class MainWindowDriver {
  public:
    virtual ~MainWindowDriver() = default;

    // The logic's view of the window: its operations and the dialog state record. On the UI
    // thread (the test's) the operations run at once.
    virtual Dialog& dlg() = 0;

    // The operator's acts. Every message box shown meanwhile is answered with OK and its text
    // kept (AnsweredBoxes), unless boxes are held.
    virtual void Click(int id) = 0;
    // Keystrokes at the end of what the field holds.
    virtual void Type(int id, const std::u16string& text) = 0;
    // An entry of a combo box chosen from its list.
    virtual void Pick(int id, int index) = 0;
    // A key to the control given the focus as Tab gives it.
    virtual void Press(int focusId, Key key) = 0;
    virtual void CloseBox() = 0;
    // Chooses a menu command that opens a modal dialog (IDM_ABOUTBOX: the about item, which the
    // Win32 window has in its system menu and the Qt window in its menu bar), runs the steps in it
    // one after the other, and returns once the dialog has ended (or has been ended after a few
    // seconds).
    virtual DialogRun RunMenuDialog(int command, const std::vector<DialogStep>& steps) = 0;

    // What the window shows.
    virtual bool Visible(int id) = 0;
    virtual bool Enabled(int id) = 0;
    virtual std::vector<std::u16string> ListHeadings(int id) = 0;
    virtual std::vector<std::vector<std::u16string>> ListRows(int id) = 0;
    // IDOK or IDCANCEL once the window has ended, -1 while it is open.
    virtual int Result() = 0;

    // Message boxes: texts of those answered since the last call; whether one is open now (of
    // any thread); holding leaves new boxes open.
    virtual std::vector<std::u16string> AnsweredBoxes() = 0;
    virtual bool BoxOpen() = 0;
    virtual void HoldBoxes(bool hold) = 0;
    // Runs act once, from the window's events, as soon as a box is open (held or not).
    virtual void OnBoxOpen(std::function<void()> act) = 0;

    // Runs the window's events until done() holds or the time is up; returns done().
    virtual bool ServeUntil(const std::function<bool()>& done, int milliseconds = 5000) = 0;
    // What follows the end of the window: the loops stopped and joined, the log file closed,
    // the token library unloaded. Runs once.
    virtual void ShutDown() = 0;
};

// Opens a new main window with the logic started: a token library found, with no entry point
// resolved (a case sets g_tokenApi for a token), no reader, start-up at StartUpTime(), in a
// scratch folder for the log file.
using WindowOpener = std::function<std::unique_ptr<MainWindowDriver>()>;

// Start-up's UTC time: 2019-07-05 08:03:09.
std::chrono::sys_seconds StartUpTime();

// A case of the table: its name, and the check that opens and drives the window.
struct WindowCase {
    const char* name;
    std::function<void(const WindowOpener& open)> run;
};

inline void PrintTo(const WindowCase& windowCase, std::ostream* out) {
    *out << windowCase.name;
}

// The cases that every main window passes.
const std::vector<WindowCase>& SharedWindowCases();

}  // namespace window_table
