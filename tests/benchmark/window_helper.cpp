/*
 * Runs as a child of the benchmark and opens either the program's dialog or a bare QDialog. Events
 * are reported as single stdout lines stamped with CLOCK_MONOTONIC nanoseconds. An Observer event
 * filter reports the first paint and each change of the serial label, and the log list's
 * rowsInserted reports rows. Commands arrive line by line on stdin and are served inside the
 * dialog's own event loop, so button presses go through the program's normal handlers.
 */
#include "tests/benchmark/window_helper.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/qt/kestrune_app.h"
#include "app/qt/kestrune_dlg.h"
#include "app/qt/qt_text.h"
#include "res/resource.h"

namespace {

// The same clock as the benchmark's MonotonicNs, so stamps can be subtracted across the two
// processes.
long long MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Report(const std::string& line) {
    // Flushed at once so the benchmark sees each line when it happens, not when a buffer fills.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Reports the first paint of the window, and every change of label 1006 after a refresh.
class Observer : public QObject {
  public:
    Observer(QDialog* window, CKestruneDlg* program) : window_(window), program_(program) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        // `shown_` limits this report to the first paint.
        if (object == window_ && event->type() == QEvent::Paint && !shown_) {
            shown_ = true;
            Report("shown " + std::to_string(MonotonicNs()));
        }
        // The refresh runs after this filter; look at the label right after it.
        if (program_ && object == program_ && event->type() == CKestruneDlg::kUpdateViewEventType)
            QTimer::singleShot(0, this, [this] { CheckSerial(); });
        // Never consumes the event.
        return false;
    }

  private:
    void CheckSerial() {
        const QString serial = ToQString(program_->GetText(IDC_SERIAL));
        // Reports only changes, so repeated refreshes with the same text stay silent.
        if (serial == lastSerial_) return;
        lastSerial_ = serial;
        Report("serial " + std::to_string(MonotonicNs()) + " " + serial.toStdString());
    }

    QDialog* window_;
    CKestruneDlg* program_;
    bool shown_ = false;
    QString lastSerial_;
};

// Selects the reader and presses Connect; the message box that follows is read and closed.
QString Connect(CKestruneDlg& program, const QString& reader) {
    auto* combo = static_cast<QComboBox*>(program.Control(IDC_READERS));
    combo->setCurrentIndex(combo->findText(reader));
    QString message;
    // Polls every 5 ms for an active modal message box, copying its text and closing it. The
    // click's handlers run inside this call, and a modal box runs its own event loop that keeps
    // this timer firing. The message stays empty when no box appears.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->close();
        }
    });
    closer.start(5);
    static_cast<QAbstractButton*>(program.Control(IDC_CONNECT))->click();
    return message;
}

// Types the seed and presses BURN SEED, once its pause after the last press is over.
QString Arm(CKestruneDlg& program, const QString& seed) {
    QWidget* button = program.Control(IDC_BURN_SEED);
    // Spins the event loop for up to 5000 ms until the button is enabled again, then types the
    // seed and clicks.
    QDeadlineTimer deadline(5000);
    while (!button->isEnabled() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    program.SetText(IDC_SEED, FromQString(seed));
    static_cast<QAbstractButton*>(button)->click();
    // The button's text after the click is what the 'armed' line reports.
    return ToQString(program.GetText(IDC_BURN_SEED));
}

// Commands other than quit need the program's dialog and are ignored in the empty window. rfind at
// position 0 is a prefix test, and substr skips the command word and its blank.
void Serve(QDialog& window, CKestruneDlg* program, const std::string& line) {
    if (line == "quit") {
        window.reject();
    } else if (line == "readers" && program) {
        Report("readers " + std::to_string(program->ComboCount(IDC_READERS)));
    } else if (line.rfind("connect ", 0) == 0 && program) {
        const QString message = Connect(*program, QString::fromStdString(line.substr(8)));
        Report("connected " + message.toStdString());
    } else if (line.rfind("arm ", 0) == 0 && program) {
        Report("armed " + Arm(*program, QString::fromStdString(line.substr(4))).toStdString());
    }
}

}  // namespace

int RunWindowHelper(int argc, char** argv, bool emptyWindow) {
    CKestruneApp app(argc, argv);
    std::unique_ptr<QDialog> window;
    CKestruneDlg* program = nullptr;
    if (emptyWindow) {
        window = std::make_unique<QDialog>();
    } else {
        auto dialog = std::make_unique<CKestruneDlg>();
        program = dialog.get();
        window = std::move(dialog);
    }
    // Installed before the modal loop starts, so the first paint is not missed.
    Observer observer(window.get(), program);
    window->installEventFilter(&observer);
    if (program) {
        QAbstractItemModel* rows = static_cast<QTreeView*>(program->Control(IDC_LOG_LIST))->model();
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, [rows] {
            Report("row " + std::to_string(MonotonicNs()) + " " + std::to_string(rows->rowCount()));
        });
    }

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[1024];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {  // the benchmark went away
            // Disabled first so the notifier does not keep firing on the closed input.
            input.setEnabled(false);
            window->reject();
            return;
        }
        pending.append(chunk, static_cast<size_t>(n));
        // Lines can arrive split across reads. Only complete lines are served, and any remainder
        // waits in `pending`.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Serve(*window, program, line);
        }
    });

    // As the program's own start: start-up, then the modal loop.
    if (program)
        program->DoModal();
    else
        window->exec();
    return 0;
}
