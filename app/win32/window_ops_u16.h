// The window operations of dialog/window_ops.h with the logic's text as UTF-16
// (std::u16string), which is the form that header takes once the logic is free of Qt. Until
// then the Win32 window implements this copy; afterwards this file goes, and the window
// implements WindowOps and DialogWindow of dialog/window_ops.h with the same signatures.
#pragma once

#include <functional>
#include <string>
#include <vector>

// <windows.h>, where included first, would rename the operation to MessageBoxW here but not in
// the logic.
#undef MessageBox

namespace ondrel_u16 {

class DialogWindow {
  public:
    virtual ~DialogWindow() = default;
    virtual std::u16string GetText(int id) = 0;
    virtual void SetText(int id, const std::u16string& text) = 0;
    virtual void MessageBox(const std::u16string& text) = 0;
    virtual void EndDialog(int result) = 0;
};

class DialogLogic {
  public:
    virtual ~DialogLogic() = default;
    virtual void OnCommand(int id, DialogWindow& dialog) = 0;
};

class WindowOps {
  public:
    virtual ~WindowOps() = default;
    virtual std::u16string GetText(int id) = 0;
    virtual void SetText(int id, const std::u16string& text) = 0;
    virtual void SetInt(int id, int value) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual void EnableAfter(int id, int milliseconds) = 0;
    virtual void Hide(int id) = 0;
    virtual int ComboCount(int id) = 0;
    virtual std::u16string ComboText(int id, int index) = 0;
    virtual void ComboInsert(int id, int index, const std::u16string& text) = 0;
    virtual void ComboDelete(int id, int index) = 0;
    virtual int ComboSelected(int id) = 0;
    virtual void ListInsertColumn(int id, int column, const std::u16string& heading,
                                  int widthPixels) = 0;
    virtual void ListInsertRow(int id, int row, const std::vector<std::u16string>& cells) = 0;
    virtual void ListDeleteAll(int id) = 0;
    virtual void MessageBox(const std::u16string& text) = 0;
    virtual void AppMessageBox(const std::u16string& text) = 0;
    virtual std::u16string OpenFileDialog(const std::u16string& filter) = 0;
    virtual int RunModalDialog(int templateId, DialogLogic* logic) = 0;
    virtual void OpenUrl(const std::u16string& url) = 0;
    virtual void RunOnUiThread(const std::function<void()>& work) = 0;
    virtual void PostUpdateView() = 0;
    virtual void ServePendingRequests() = 0;
};

}  // namespace ondrel_u16
