// The Qt main window driven by the shared table of cases: the window opened with start-up run,
// the operator's clicks and keys sent to its widgets, message boxes answered from a timer of the
// UI thread, which runs inside every modal loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt/kestrune_dlg.h"
#include "app/qt/qt_text.h"
#include "app/qt/template_controls.h"
#include "burn/token_clock.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/app/ui_test_support.h"
#include "tests/window_table/main_window_driver.h"

namespace {

using window_table::DialogRun;
using window_table::DialogStep;
using window_table::Key;

// Enter maps to Return; every other key maps to Escape.
Qt::Key QtKey(Key key) {
    return key == Key::Enter ? Qt::Key_Return : Qt::Key_Escape;
}

// Returns the first visible message box among the top-level widgets, or null. A box that still
// exists but is hidden doesn't count, so BoxOpen turns false as soon as the box closes.
QMessageBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) return box;
    return nullptr;
}

// Drives one live main window for a table case. A 5 ms timer answers message boxes with Return and
// records their texts. Because modal loops still run the UI thread's timers, this works while a
// box blocks a click or a menu command.
class QtWindowDriver : public window_table::MainWindowDriver {
  public:
    // The clock is set before OnInitDialog so that start-up reads the table's start-up time. The
    // box timer starts last, once the window exists.
    QtWindowDriver() {
        SetUtcClock(&window_table::StartUpTime);
        dlg_.OnInitDialog();
        dlg_.show();
        QObject::connect(&boxes_, &QTimer::timeout, [this] { OnBoxTimer(); });
        boxes_.start(5);
    }
    // The timer stops first so no box is answered during shut-down. The clock is cleared last so
    // shut-down still sees the fixed time.
    ~QtWindowDriver() override {
        boxes_.stop();
        ShutDown();
        SetUtcClock(nullptr);
    }

    Dialog& dlg() override { return dlg_.dlg(); }

    void Click(int id) override { static_cast<QAbstractButton*>(dlg_.Control(id))->click(); }
    // end(false) puts the cursor at the end without selecting, so the typed text is appended to
    // what is there. keyClicks sends one key event per character, as the operator's typing would.
    void Type(int id, const std::u16string& text) override {
        QLineEdit* edit = Edit(id);
        edit->end(false);
        QTest::keyClicks(edit, ToQString(text));
    }
    void Pick(int id, int index) override {
        // setCurrentIndex emits currentIndexChanged but not activated.
        static_cast<QComboBox*>(dlg_.Control(id))->setCurrentIndex(index);
    }
    void Press(int focusId, Key key) override {
        QWidget* control = dlg_.Control(focusId);
        // For a combo box the key goes to its line edit, which holds the focus and handles keys
        // when typing.
        if (auto* combo = qobject_cast<QComboBox*>(control)) control = combo->lineEdit();
        control->setFocus();
        QTest::keyClick(control, QtKey(key));
    }
    void CloseBox() override { dlg_.close(); }

    DialogRun RunMenuDialog(int command, const std::vector<DialogStep>& steps) override {
        DialogRun run;
        // The hook is registered before the menu action because trigger runs the dialog's modal
        // loop and returns only after it closes. The matcher skips the main window and message
        // boxes. For each step, openAfterStep records whether the dialog is still up; for example,
        // Type then Enter gives {true, false} if Enter closes it.
        OnModal([this](QWidget* w) { return w != &dlg_ && !qobject_cast<QMessageBox*>(w); },
                [&](QWidget* dialog) {
                    run.title = FromQString(dialog->windowTitle());
                    for (const DialogStep& step : steps) {
                        if (step.kind == DialogStep::Type) {
                            // Unlike Type on the main window, setText replaces the text of every
                            // line edit with the step's ID.
                            for (auto* edit : dialog->findChildren<QLineEdit*>())
                                if (ControlIdOf(edit) == step.id)
                                    edit->setText(ToQString(step.text));
                        } else {
                            QTest::keyClick(dialog, QtKey(step.key));
                        }
                        run.openAfterStep.push_back(dialog->isVisible());
                    }
                    // Closing a dialog the steps left open ends the modal loop, so trigger
                    // returns.
                    if (dialog->isVisible()) dialog->close();
                });
        MenuAction(command)->trigger();
        return run;
    }

    bool Visible(int id) override { return dlg_.Control(id)->isVisible(); }
    bool Enabled(int id) override { return dlg_.Control(id)->isEnabled(); }
    std::vector<std::u16string> ListHeadings(int id) override {
        std::vector<std::u16string> headings;
        QStandardItemModel* model = Model(id);
        for (int c = 0; c < model->columnCount(); ++c)
            headings.push_back(FromQString(model->headerData(c, Qt::Horizontal).toString()));
        return headings;
    }
    std::vector<std::vector<std::u16string>> ListRows(int id) override {
        std::vector<std::vector<std::u16string>> rows;
        QStandardItemModel* model = Model(id);
        for (int r = 0; r < model->rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < model->columnCount(); ++c)
                rows.back().push_back(model->item(r, c) ? FromQString(model->item(r, c)->text())
                                                        : u"");
        }
        return rows;
    }
    // -1 while the window is still up; otherwise the code the window closed with.
    int Result() override { return dlg_.isVisible() ? -1 : dlg_.result(); }

    std::vector<std::u16string> AnsweredBoxes() override { return std::move(answered_); }
    bool BoxOpen() override { return OpenBox() != nullptr; }
    // While held, the timer leaves boxes open, so a case can look at them.
    void HoldBoxes(bool hold) override { hold_ = hold; }
    // A one-shot action for the next tick that finds a box open. It comes before holding and
    // answering.
    void OnBoxOpen(std::function<void()> act) override { onBoxOpen_ = std::move(act); }

    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        return ProcessEventsUntil(done, milliseconds);
    }
    void ShutDown() override {
        // Rejecting a visible window gives Result its rejection code; OnDestroy runs either way.
        if (dlg_.isVisible()) dlg_.reject();
        dlg_.OnDestroy();
    }

  private:
    QLineEdit* Edit(int id) {
        QWidget* control = dlg_.Control(id);
        if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
        return static_cast<QLineEdit*>(control);
    }
    QStandardItemModel* Model(int id) {
        return static_cast<QStandardItemModel*>(static_cast<QTreeView*>(dlg_.Control(id))->model());
    }
    // The menu bar's action of a command, found by the template's text for it; the about item
    // by its string.
    QAction* MenuAction(int command) {
        if (command == IDM_ABOUTBOX)
            for (QAction* bar : dlg_.MenuBar()->actions())
                for (QAction* action : bar->menu()->actions())
                    if (action->text() == QString::fromUtf8(LoadResString(IDS_ABOUTBOX)))
                        return action;
        // Looks up the command's item in the main menu template, then finds the bar action with
        // the same text. The first match wins.
        for (const MenuPopupTemplate& popup : FindMenu(IDR_MENU_MAIN)->popups)
            for (const MenuItemTemplate& item : popup.items)
                if (item.command == command)
                    for (QAction* bar : dlg_.MenuBar()->actions())
                        for (QAction* action : bar->menu()->actions())
                            if (action->text() == QString::fromUtf8(item.text)) return action;
        // The failure is recorded, and a static action that belongs to no menu is returned, so
        // trigger does nothing and the case goes on.
        ADD_FAILURE() << "no menu item for command " << command;
        static QAction none;
        return &none;
    }
    void OnBoxTimer() {
        QMessageBox* box = OpenBox();
        if (!box) return;
        if (onBoxOpen_) {
            // The action is moved out and cleared before it runs, so it runs once and may set a
            // new one. That tick answers nothing; the box is answered on a later tick unless held.
            std::function<void()> act = std::move(onBoxOpen_);
            onBoxOpen_ = nullptr;
            act();
            return;
        }
        // answering_ keeps the same box from being answered twice if the timer fires again while
        // the key is delivered.
        if (hold_ || box == answering_) return;
        answering_ = box;
        answered_.push_back(FromQString(box->text()));
        // Return presses the box's default button.
        QTest::keyClick(box, Qt::Key_Return);
        answering_ = nullptr;
    }

    // The loader is declared before the window so it exists when Make is called. Members are
    // destroyed in reverse order, so the window goes first.
    RecordingLoader loader_;
    CKestruneDlg dlg_{loader_.Make()};
    QTimer boxes_;
    std::vector<std::u16string> answered_;
    bool hold_ = false;
    QMessageBox* answering_ = nullptr;
    std::function<void()> onBoxOpen_;
};

class QtMainWindow : public ::testing::TestWithParam<window_table::WindowCase> {};

// Each case builds drivers through the factory, so each one gets a fresh window.
TEST_P(QtMainWindow, BehavesAsTheTableSays) {
    GetParam().run([] { return std::make_unique<QtWindowDriver>(); });
}

// Each case's name becomes the test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(SharedCases, QtMainWindow,
                         ::testing::ValuesIn(window_table::SharedWindowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
