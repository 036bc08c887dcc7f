// The main window's start-up and shut-down as the logic needs them, the same in every window:
// the bound texts exchanged with their controls, the token library loaded and the burn state
// reset, the reader monitor started, and at the end the log file closed and the library unloaded.
// Each window adds only its own toolkit's steps (the about item, the icons, the focus).
#pragma once

#include <functional>

#include "token/token_api.h"

// Declared only: the Win32 window must read the window operations after <windows.h> itself.
struct Dialog;
struct DialogState;

// How start-up loads, resolves and shut-down unloads the token library; tests replace it.
struct TokenLibraryLoader {
    std::function<void*()> load;
    std::function<void(void*, TokenApi&)> resolve;
    std::function<void(void*&)> unload;

    static TokenLibraryLoader Real();
};

// The members' texts into their controls; unchanged controls are left alone.
void UpdateBoundControls(Dialog& dlg);
// The controls' texts back into their members (OK).
void TakeBoundControls(Dialog& dlg);

// Start-up after the members' texts are in their controls and the window's own steps are done:
// Seal hidden, a proposed CSV file name, the current UTC time, no reader connection, the token
// library and the burn state (without the library a message box, and the rest of this step is
// skipped), then the reader monitor.
void StartMainWindow(Dialog& dlg, const TokenLibraryLoader& loader);
// Shut-down once the loops are stopped and joined: the log file closed, the library unloaded.
void EndMainWindow(DialogState& state, const TokenLibraryLoader& loader);
