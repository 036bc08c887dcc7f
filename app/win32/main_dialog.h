// The main window of the Windows program joined to the logic: start-up, the commands of its
// controls and menu, the refresh of the bound controls, and shut-down in the order the logic
// needs (loops stopped and joined while requests are served, then the log file closed and the
// token library unloaded).
#pragma once

#include <functional>

#include "app/shell/main_window_start.h"
#include "app/win32/win32_window.h"
#include "dialog/dialog_state.h"
#include "token/token_api.h"

// How start-up loads, resolves and shut-down unloads the token library; tests replace it.
using Win32TokenLibrary = TokenLibraryLoader;

class Win32MainDialog {
  public:
    explicit Win32MainDialog(Win32TokenLibrary library = Win32TokenLibrary::Real());
    Win32MainDialog(const Win32MainDialog&) = delete;
    Win32MainDialog& operator=(const Win32MainDialog&) = delete;
    ~Win32MainDialog();

    // Creates the window, starts up, shows it and runs it until Enter, Escape or the close box;
    // then shuts down. IDOK or IDCANCEL; -1 when the window could not be created.
    int DoModal();
    // DoModal in its steps: Open creates the window, starts up and shows it (false when the
    // window could not be created); Close shuts down after the loop has ended with result.
    bool Open();
    void Close(int result);
    // Start-up on the created window, before it is shown.
    bool OnInitDialog();
    // WM_UPDATE_VIEW: copies the four bound members into their controls.
    void OnUpdateView();
    // Stops the loops, then destroys the window, closes the log file and unloads the token
    // library; runs once.
    void OnDestroy();

    Win32Window& window() { return window_; }
    Dialog& dlg() { return dlg_; }

  private:
    void OnCommand(int id);

    Win32Window window_;
    DialogState state_;
    Dialog dlg_{window_, state_};
    Win32TokenLibrary library_;
    bool destroyed_ = false;
};
