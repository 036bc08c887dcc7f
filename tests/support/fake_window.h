// A window for tests: controls held in memory, every call served on the calling thread under one
// lock, and "next answer" seams for the message boxes, the file dialog and modal dialogs.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialog/dialog_state.h"
#include "dialog/window_ops.h"

// A list of texts, as the message boxes, the combo box and a list row hold them.
using Texts = std::vector<std::u16string>;

// The texts one after the other, separated by separator (for failure messages).
inline std::u16string Join(const Texts& texts, const std::u16string& separator) {
    std::u16string joined;
    for (size_t i = 0; i < texts.size(); ++i) joined += (i ? separator : u"") + texts[i];
    return joined;
}

inline bool Contains(const Texts& texts, const std::u16string& text) {
    for (const std::u16string& t : texts)
        if (t == text) return true;
    return false;
}

class FakeWindow : public WindowOps {
  public:
    struct Control {
        std::u16string text;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        Texts combo;                                          // combo box entries
        int selected = -1;                                    // combo box selection
        std::vector<std::pair<std::u16string, int>> columns;  // list view: heading, width
        std::vector<Texts> rows;                              // list view rows, top first
    };
    // A modal dialog's script: plays the operator on the dialog's logic and window. A dialog that
    // the script leaves open is closed as cancelled (Escape).
    using DialogScript = std::function<void(DialogLogic* logic, DialogWindow& window)>;

    std::u16string GetText(int id) override;
    void SetText(int id, const std::u16string& text) override;
    void SetInt(int id, int value) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    void Enable(int id, bool enabled) override;
    // Records the request; the test runs it with RunEnableTimers, as if the time had passed.
    void EnableAfter(int id, int milliseconds) override;
    void Hide(int id) override;
    int ComboCount(int id) override;
    std::u16string ComboText(int id, int index) override;
    void ComboInsert(int id, int index, const std::u16string& text) override;
    void ComboDelete(int id, int index) override;
    int ComboSelected(int id) override;
    void ListInsertColumn(int id, int column, const std::u16string& heading,
                          int widthPixels) override;
    void ListInsertRow(int id, int row, const Texts& cells) override;
    void ListDeleteAll(int id) override;
    void MessageBox(const std::u16string& text) override;
    void AppMessageBox(const std::u16string& text) override;
    std::u16string OpenFileDialog(const std::u16string& filter) override;
    int RunModalDialog(int templateId, DialogLogic* logic) override;
    void OpenUrl(const std::u16string& url) override;
    // Runs work on the calling thread, as one request.
    void RunOnUiThread(const std::function<void()>& work) override;
    void PostUpdateView() override;
    void ServePendingRequests() override {}

    // Test side.
    Control control(int id);                   // a copy of a control's state
    void SelectComboEntry(int id, int index);  // the operator picks an entry
    Texts messages();                          // message boxes shown, in order
    Texts appMessages();
    Texts urls();
    Texts fileDialogFilters();
    // Enables the controls whose EnableAfter timers are pending; their delays, in request order.
    std::vector<int> RunEnableTimers();
    void NextFileDialogAnswer(const std::u16string& path);
    void NextDialogScript(DialogScript script);
    // Called inside each message box, as if the operator read it (e.g. to block a thread there).
    void OnMessageBox(std::function<void(const std::u16string&)> hook);
    // Called at the start of each GetText with the control's ID, before the text is read (e.g. to
    // hold a background thread at a chosen step).
    void OnGetText(std::function<void(int)> hook);
    int updatesPosted() const { return updates_.load(); }
    // The requests that a background caller makes of the UI thread for the combo box: each
    // RunOnUiThread, and each combo-box operation called outside one.
    int comboRequests() const { return comboRequests_.load(); }

  private:
    mutable std::mutex mutex_;
    std::map<int, Control> controls_;
    Texts messages_, appMessages_, urls_, filters_;
    std::deque<std::u16string> fileAnswers_;
    std::vector<std::pair<int, int>> enableTimers_;  // control, delay
    std::deque<DialogScript> dialogScripts_;
    std::function<void(const std::u16string&)> messageHook_;
    std::function<void(int)> getTextHook_;
    std::atomic<int> updates_{0};
    std::atomic<int> comboRequests_{0};
};

// A fake window with its state record, ready to pass to the logic as a Dialog.
struct FakeDialog {
    FakeWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};
