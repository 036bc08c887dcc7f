// The main window on Windows: the main dialog built from its template in res/, with plain Win32
// and the common controls, and the window operations that the logic below it works through.
//
// The dialog is modeless with a message loop of its own (Run), so that shut-down keeps the order
// the logic needs: Enter, Escape or the close box end the loop; the window then still exists and
// serves requests while the owner stops the background loops (OnEnd), and only Destroy refuses
// further requests and destroys it.
//
// Every operation may be called from any thread: on the UI thread it runs at once; from another
// thread it is a synchronous request that the UI thread serves from any message loop it runs
// (its own, a modal dialog's, a message box's) or from ServePendingRequests while it waits. The
// message boxes of MessageBox belong to the calling thread, so a background thread's box leaves
// the window responsive; when the window ends, such boxes still open end with it. Once the window
// is destroyed the operations are refused and give a neutral result.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/ui_requests.h"
#include "app/win32/dialog_setup.h"
#include "app/win32/thread_message_boxes.h"
#include "app/win32/window_ops_win32.h"
#include "res/templates.h"

class Win32Window : public WindowOps {
  public:
    // What the owner does for the window's events; each runs on the UI thread.
    struct Handlers {
        std::function<void(int id)> command;  // a push button, check box or menu command
        std::function<void()> updateView;     // WM_UPDATE_VIEW
    };
    // The private message that wakes the UI thread for pending requests (WM_APP + 1).
    static constexpr UINT kServeRequestsMessage = WM_APP + 1;

    explicit Win32Window(Handlers handlers = {});
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    ~Win32Window() override;

    // Registers the common controls and creates the dialog, hidden; false when that failed.
    bool Create();
    HWND Handle() const { return hwnd_; }
    void Show();
    // Runs the message loop until the dialog ends; returns IDOK or IDCANCEL.
    int Run();
    // Ends the loop as Enter (IDOK) or Escape and the close box (IDCANCEL) do.
    void End(int result);
    bool Ended() const { return ended_; }
    // What ended the loop: IDOK or IDCANCEL.
    int Result() const { return result_; }
    // Refuses every later request and destroys the window.
    void Destroy();

    std::u16string GetText(int id) override;
    void SetText(int id, const std::u16string& text) override;
    void SetInt(int id, int value) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    void Enable(int id, bool enabled) override;
    void EnableAfter(int id, int milliseconds) override;
    void Hide(int id) override;
    int ComboCount(int id) override;
    std::u16string ComboText(int id, int index) override;
    void ComboInsert(int id, int index, const std::u16string& text) override;
    void ComboDelete(int id, int index) override;
    int ComboSelected(int id) override;
    void ListInsertColumn(int id, int column, const std::u16string& heading,
                          int widthPixels) override;
    void ListInsertRow(int id, int row, const std::vector<std::u16string>& cells) override;
    void ListDeleteAll(int id) override;
    void MessageBox(const std::u16string& text) override;
    void AppMessageBox(const std::u16string& text) override;
    std::u16string OpenFileDialog(const std::u16string& filter) override;
    int RunModalDialog(int templateId, DialogLogic* logic) override;
    void OpenUrl(const std::u16string& url) override;
    void RunOnUiThread(const std::function<void()>& work) override;
    void PostUpdateView() override;
    void ServePendingRequests() override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSysCommand(WPARAM command);

    bool OnUiThread() const;
    template <typename R, typename Work>
    R Serve(R neutral, Work work);
    template <typename Work>
    void Serve(Work work);
    HWND Control(int id) const;

    const DialogTemplate* template_;
    Handlers handlers_;
    DWORD uiThread_;
    HWND hwnd_ = nullptr;
    DialogExtras extras_;
    UiRequests requests_;
    ThreadMessageBoxes boxes_;
    std::atomic<bool> ended_{false};
    int result_ = IDCANCEL;
};
