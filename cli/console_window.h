// The window operations for a burn without a window: the production line hands the burn procedure
// its inputs (the seed, the CSV file) as the controls it reads, and takes the outcome of each
// attempt from the list row and the message boxes it writes. No dialog ever opens: a message box
// becomes part of the attempt's line. One object per reader, used by that reader's watch thread
// only, so every operation runs directly on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "dialog/window_ops.h"

class ConsoleWindow : public WindowOps {
  public:
    // What one attempt left behind.
    struct Outcome {
        bool recorded = false;  // the burn procedure added its list row
        bool success = false;
        std::u16string serial;                 // as the list row shows it
        std::vector<std::u16string> messages;  // the message boxes, in order
    };

    // Before an attempt: the seed field's text and the CSV file (empty: no CSV asked).
    void Prepare(const std::u16string& seed, const std::u16string& csvName);
    // After it; the outcome is cleared for the next attempt.
    Outcome TakeOutcome();
    // The seed field as the attempt left it.
    std::u16string Seed() const { return seed_; }

    std::u16string GetText(int id) override;
    void SetText(int id, const std::u16string& text) override;
    void SetInt(int, int) override {}
    bool IsChecked(int id) override;
    void SetChecked(int, bool) override {}
    void Enable(int, bool) override {}
    void EnableAfter(int, int) override {}
    void Hide(int) override {}
    int ComboCount(int) override { return 0; }
    std::u16string ComboText(int, int) override { return {}; }
    void ComboInsert(int, int, const std::u16string&) override {}
    void ComboDelete(int, int) override {}
    int ComboSelected(int) override { return -1; }
    void ListInsertColumn(int, int, const std::u16string&, int) override {}
    void ListInsertRow(int id, int row, const std::vector<std::u16string>& cells) override;
    void ListDeleteAll(int) override {}
    void MessageBox(const std::u16string& text) override { outcome_.messages.push_back(text); }
    void AppMessageBox(const std::u16string& text) override { MessageBox(text); }
    // Nothing to choose from and no one to ask: cancelled.
    std::u16string OpenFileDialog(const std::u16string&) override { return {}; }
    int RunModalDialog(int, DialogLogic*) override;
    void OpenUrl(const std::u16string&) override {}
    void RunOnUiThread(const std::function<void()>& work) override { work(); }
    void PostUpdateView() override {}
    void ServePendingRequests() override {}

  private:
    std::u16string seed_;
    std::u16string csvName_;
    std::u16string button_;
    Outcome outcome_;
};
