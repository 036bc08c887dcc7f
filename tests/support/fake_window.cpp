/*
 * Implements the in-memory test window. Each control is a Control record in a map that creates it
 * on first use, so an unknown ID reads as empty text, unchecked, enabled, visible and with no
 * selection. Every method works under the one mutex, but the GetText and MessageBox hooks are
 * copied under it and called after it is released, so a hook may block a thread or call back into
 * the window without deadlocking. File-dialog answers and modal-dialog scripts are queues taken
 * front first. Recorded messages, URLs and filters are handed out as copies.
 */
#include "tests/support/fake_window.h"

#include "dialog/text.h"
#include "res/resource.h"

namespace {

// The modal dialog window that a script drives: its own controls, message boxes and end result.
class FakeModalWindow : public DialogWindow {
  public:
    explicit FakeModalWindow(FakeWindow& owner) : owner_(owner) {}
    std::u16string GetText(int id) override { return texts_[id]; }
    void SetText(int id, const std::u16string& text) override { texts_[id] = text; }
    // Forwarded to the owner, so a modal dialog's message boxes land in the same messages() list
    // and reach the same hook.
    void MessageBox(const std::u16string& text) override { owner_.MessageBox(text); }
    // Zero means still open, so only the first nonzero result counts: EndDialog(IDOK) then
    // EndDialog(IDCANCEL) returns IDOK, while EndDialog(0) leaves the dialog open for a later
    // call.
    void EndDialog(int result) override {
        if (result_ == 0) result_ = result;
    }
    int result() const { return result_; }

  private:
    FakeWindow& owner_;
    std::map<int, std::u16string> texts_;
    int result_ = 0;
};

// Set on a thread while it runs a RunOnUiThread job.
thread_local bool t_inUiJob = false;

}  // namespace

std::u16string FakeWindow::GetText(int id) {
    // The hook runs before the text is read, so a SetText made inside the hook is what this call
    // returns.
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = getTextHook_;
    }
    if (hook) hook(id);
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_[id].text;
}

void FakeWindow::SetText(int id, const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].text = text;
}

void FakeWindow::SetInt(int id, int value) {
    SetText(id, DecimalText(value));
}

bool FakeWindow::IsChecked(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_[id].checked;
}

void FakeWindow::SetChecked(int id, bool checked) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].checked = checked;
}

void FakeWindow::Enable(int id, bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].enabled = enabled;
}

void FakeWindow::EnableAfter(int id, int milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    enableTimers_.emplace_back(id, milliseconds);
}

std::vector<int> FakeWindow::RunEnableTimers() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> delays;
    for (const auto& [id, delay] : enableTimers_) {
        controls_[id].enabled = true;
        delays.push_back(delay);
    }
    enableTimers_.clear();
    return delays;
}

void FakeWindow::Hide(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].visible = false;
}

int FakeWindow::ComboCount(int id) {
    // Combo calls made inside a RunOnUiThread job belong to that job's single request and are not
    // counted again.
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    return int(controls_[id].combo.size());
}

std::u16string FakeWindow::ComboText(int id, int index) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& combo = controls_[id].combo;
    // An index outside the list gives empty text rather than failing.
    return index >= 0 && size_t(index) < combo.size() ? combo[size_t(index)] : std::u16string();
}

void FakeWindow::ComboInsert(int id, int index, const std::u16string& text) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    Control& c = controls_[id];
    // A negative or too large index appends at the end.
    if (index < 0 || size_t(index) > c.combo.size()) index = int(c.combo.size());
    c.combo.insert(c.combo.begin() + index, text);
    // The selection follows its entry: with entry 2 selected, inserting at 1 moves it to 3, while
    // -1 (no selection) stays -1 because the index is never negative here.
    if (c.selected >= index) ++c.selected;
}

void FakeWindow::ComboDelete(int id, int index) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    Control& c = controls_[id];
    // Deleting outside the list does nothing.
    if (index < 0 || size_t(index) >= c.combo.size()) return;
    c.combo.erase(c.combo.begin() + index);
    // Deleting the selected entry clears the selection, and deleting before it shifts it down, for
    // example selection 3 becomes 2 after deleting entry 1.
    if (c.selected == index)
        c.selected = -1;
    else if (c.selected > index)
        --c.selected;
}

int FakeWindow::ComboSelected(int id) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_[id].selected;
}

void FakeWindow::ListInsertColumn(int id, int column, const std::u16string& heading,
                                  int widthPixels) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& columns = controls_[id].columns;
    // Out-of-range columns and rows are appended, as with combo entries.
    if (column < 0 || column > int(columns.size())) column = int(columns.size());
    columns.insert(columns.begin() + column, {heading, widthPixels});
}

void FakeWindow::ListInsertRow(int id, int row, const Texts& cells) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& rows = controls_[id].rows;
    if (row < 0 || row > int(rows.size())) row = int(rows.size());
    rows.insert(rows.begin() + row, cells);
}

void FakeWindow::ListDeleteAll(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].rows.clear();
}

void FakeWindow::MessageBox(const std::u16string& text) {
    std::function<void(const std::u16string&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The message is recorded before the hook runs, so a hook that reads messages() already
        // sees it.
        messages_.push_back(text);
        hook = messageHook_;
    }
    if (hook) hook(text);
}

void FakeWindow::AppMessageBox(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    appMessages_.push_back(text);
}

std::u16string FakeWindow::OpenFileDialog(const std::u16string& filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    filters_.push_back(filter);
    // With no queued answer the dialog behaves as cancelled, and the filter is still recorded.
    if (fileAnswers_.empty()) return {};
    std::u16string answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

int FakeWindow::RunModalDialog(int, DialogLogic* logic) {
    // One queued script serves each modal dialog in call order, and it runs without the lock so it
    // can call back into this window.
    DialogScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dialogScripts_.empty()) {
            script = std::move(dialogScripts_.front());
            dialogScripts_.pop_front();
        }
    }
    FakeModalWindow window(*this);
    if (script) script(logic, window);
    // A dialog that the script left open is closed as the operator would: cancelled.
    return window.result() == 0 ? IDCANCEL : window.result();
}

void FakeWindow::OpenUrl(const std::u16string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    urls_.push_back(url);
}

void FakeWindow::RunOnUiThread(const std::function<void()>& work) {
    // Only the outermost job counts a request and clears the flag, so a nested call does not end
    // the outer job's exemption from combo counting.
    const bool outer = !t_inUiJob;
    if (outer) ++comboRequests_;
    t_inUiJob = true;
    work();
    if (outer) t_inUiJob = false;
}

void FakeWindow::PostUpdateView() {
    ++updates_;
}

// A copy taken under the lock, and the lookup creates a default record for an ID not yet used.
FakeWindow::Control FakeWindow::control(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return controls_[id];
}

void FakeWindow::SelectComboEntry(int id, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].selected = index;
}

Texts FakeWindow::messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

Texts FakeWindow::appMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return appMessages_;
}

Texts FakeWindow::urls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return urls_;
}

Texts FakeWindow::fileDialogFilters() {
    std::lock_guard<std::mutex> lock(mutex_);
    return filters_;
}

void FakeWindow::NextFileDialogAnswer(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileAnswers_.push_back(path);
}

void FakeWindow::NextDialogScript(DialogScript script) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogScripts_.push_back(std::move(script));
}

void FakeWindow::OnGetText(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    getTextHook_ = std::move(hook);
}

void FakeWindow::OnMessageBox(std::function<void(const std::u16string&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageHook_ = std::move(hook);
}
