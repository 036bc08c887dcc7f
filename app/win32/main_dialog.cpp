#include "app/win32/main_dialog.h"

#include "app/shell/message_map.h"
#include "loops/loops.h"
#include "res/resource.h"

Win32MainDialog::Win32MainDialog(Win32TokenLibrary library)
    : window_({[this](int id) { OnCommand(id); }, [this] { OnUpdateView(); }}),
      library_(std::move(library)) {}

Win32MainDialog::~Win32MainDialog() {
    OnDestroy();
}

int Win32MainDialog::DoModal() {
    if (!Open()) return -1;
    const int result = window_.Run();
    Close(result);
    return result;
}

bool Win32MainDialog::Open() {
    if (!window_.Create()) return false;
    OnInitDialog();
    window_.Show();
    return true;
}

void Win32MainDialog::Close(int result) {
    // OK copies the bound controls back into their members while the window is still there.
    if (result == IDOK && !destroyed_) TakeBoundControls(dlg_);
    OnDestroy();
}

bool Win32MainDialog::OnInitDialog() {
    // 1. The members' (still empty) texts into their controls. 2. and 3., the about item and the
    // icons, the window set up as it was created; 4. to 9., Seal hidden to the reader monitor,
    // the logic's start-up as every window has it; 10., the focus, Show gives.
    OnUpdateView();
    StartMainWindow(dlg_, library_);
    return true;
}

void Win32MainDialog::OnUpdateView() {
    UpdateBoundControls(dlg_);
}

void Win32MainDialog::OnCommand(int id) {
    if (window_.Ended()) return;
    if (CommandHandler handler = FindCommandHandler(id)) handler(dlg_);
}

void Win32MainDialog::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The loops end first, served while they finish their passes; a request still pending is
    // answered, any later one refused, so no thread is left waiting for a window that is gone.
    StopLoops(dlg_);
    window_.ServePendingRequests();
    window_.Destroy();
    EndMainWindow(state_, library_);
}
