#include "tests/support/fake_window.h"

#include "res/resource.h"

namespace {

// The modal dialog window that a script drives: its own controls, message boxes and end result.
class FakeModalWindow : public DialogWindow {
  public:
    explicit FakeModalWindow(FakeWindow& owner) : owner_(owner) {}
    QString GetText(int id) override { return texts_[id]; }
    void SetText(int id, const QString& text) override { texts_[id] = text; }
    void MessageBox(const QString& text) override { owner_.MessageBox(text); }
    void EndDialog(int result) override {
        if (result_ == 0) result_ = result;
    }
    int result() const { return result_; }

  private:
    FakeWindow& owner_;
    std::map<int, QString> texts_;
    int result_ = 0;
};

// Set on a thread while it runs a RunOnUiThread job.
thread_local bool t_inUiJob = false;

// Texts leave the lock as copies of their own: a shallow copy would share its buffer with a text
// that another thread may replace, behind reference counts the thread sanitizer cannot see.
QString Detached(const QString& text) {
    return QString(text.constData(), text.size());
}

QStringList Detached(const QStringList& list) {
    QStringList copy;
    for (const QString& text : list) copy << Detached(text);
    return copy;
}

}  // namespace

QString FakeWindow::GetText(int id) {
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = getTextHook_;
    }
    if (hook) hook(id);
    std::lock_guard<std::mutex> lock(mutex_);
    return Detached(controls_[id].text);
}

void FakeWindow::SetText(int id, const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].text = Detached(text);
}

void FakeWindow::SetInt(int id, int value) {
    SetText(id, QString::number(value));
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
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    return int(controls_[id].combo.size());
}

QString FakeWindow::ComboText(int id, int index) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& combo = controls_[id].combo;
    return index >= 0 && index < combo.size() ? Detached(combo[index]) : QString();
}

void FakeWindow::ComboInsert(int id, int index, const QString& text) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    Control& c = controls_[id];
    if (index < 0 || index > c.combo.size()) index = int(c.combo.size());
    c.combo.insert(index, Detached(text));
    if (c.selected >= index) ++c.selected;
}

void FakeWindow::ComboDelete(int id, int index) {
    if (!t_inUiJob) ++comboRequests_;
    std::lock_guard<std::mutex> lock(mutex_);
    Control& c = controls_[id];
    if (index < 0 || index >= c.combo.size()) return;
    c.combo.removeAt(index);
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

void FakeWindow::ListInsertColumn(int id, int column, const QString& heading, int widthPixels) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& columns = controls_[id].columns;
    if (column < 0 || column > int(columns.size())) column = int(columns.size());
    columns.insert(columns.begin() + column, {Detached(heading), widthPixels});
}

void FakeWindow::ListInsertRow(int id, int row, const QStringList& cells) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& rows = controls_[id].rows;
    if (row < 0 || row > int(rows.size())) row = int(rows.size());
    rows.insert(rows.begin() + row, Detached(cells));
}

void FakeWindow::ListDeleteAll(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].rows.clear();
}

void FakeWindow::MessageBox(const QString& text) {
    std::function<void(const QString&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.append(Detached(text));
        hook = messageHook_;
    }
    if (hook) hook(text);
}

void FakeWindow::AppMessageBox(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    appMessages_.append(Detached(text));
}

QString FakeWindow::OpenFileDialog(const QString& filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    filters_.append(filter);
    if (fileAnswers_.empty()) return {};
    QString answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

int FakeWindow::RunModalDialog(int, DialogLogic* logic) {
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

void FakeWindow::OpenUrl(const QString& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    urls_.append(Detached(url));
}

void FakeWindow::RunOnUiThread(const std::function<void()>& work) {
    const bool outer = !t_inUiJob;
    if (outer) ++comboRequests_;
    t_inUiJob = true;
    work();
    if (outer) t_inUiJob = false;
}

void FakeWindow::PostUpdateView() {
    ++updates_;
}

FakeWindow::Control FakeWindow::control(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Control copy = controls_[id];
    copy.text = Detached(copy.text);
    copy.combo = Detached(copy.combo);
    for (auto& column : copy.columns) column.first = Detached(column.first);
    for (QStringList& row : copy.rows) row = Detached(row);
    return copy;
}

void FakeWindow::SelectComboEntry(int id, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    controls_[id].selected = index;
}

QStringList FakeWindow::messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Detached(messages_);
}

QStringList FakeWindow::appMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Detached(appMessages_);
}

QStringList FakeWindow::urls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Detached(urls_);
}

QStringList FakeWindow::fileDialogFilters() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Detached(filters_);
}

void FakeWindow::NextFileDialogAnswer(const QString& path) {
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

void FakeWindow::OnMessageBox(std::function<void(const QString&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageHook_ = std::move(hook);
}
