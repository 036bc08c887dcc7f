// The loops in the real main window, against our pcscd with virtual readers and simulated
// tokens: what the operator sees in the controls, Connect through its button, and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include "app/qt/kestrune_dlg.h"
#include "app/qt/qt_text.h"
#include "burn/burn_procedure.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/app/ui_test_support.h"
#include "tests/support/token_bench.h"
#include "token/reader_access.h"

namespace {

using Clock = std::chrono::steady_clock;

// The real PC/SC operations, counted; a watch pass can be made to wait on the UI thread first.
class CountedReaders : public ReaderAccess {
  public:
    explicit CountedReaders(WindowOps& window) : window_(window) { SetReaderAccess(this); }
    ~CountedReaders() override { SetReaderAccess(nullptr); }
    int List(std::u16string& text) override {
        ++lists;
        return ListReaders(text);
    }
    intptr_t Connect(const std::u16string& name) override {
        ++connects;
        // A synchronous request, as the burn procedure makes from the watch thread.
        if (askUiOnConnect.exchange(false)) {
            askingUi = true;
            window_.GetText(IDC_SEED);
            askingUi = false;
        }
        return ConnectReader(name);
    }
    void Release() override { ReleaseReader(); }

    std::atomic<int> lists{0}, connects{0};
    std::atomic<bool> askUiOnConnect{false};
    std::atomic<bool> askingUi{false};

  private:
    WindowOps& window_;
};

class LoopsInTheWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
        window = std::make_unique<CKestruneDlg>();
        readers = std::make_unique<CountedReaders>(*window);
        window->OnInitDialog();
        window->show();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Combo()->count() == 2; }));
    }
    void TearDown() override {
        window.reset();  // closing ends the loops
        readers.reset();
        g_readerName.Set(std::u16string());
    }
    QComboBox* Combo() { return static_cast<QComboBox*>(window->Control(IDC_READERS)); }
    QString Shown(int id) { return ToQString(window->GetText(id)); }
    // Lets the next watch pass ask the window for something, and waits (without serving) until
    // it does.
    void PassWaitsOnTheWindow() {
        readers->askUiOnConnect = true;
        const auto end = Clock::now() + std::chrono::seconds(3);
        while (!readers->askingUi && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(readers->askingUi);
    }
    // Picks the bench reader and presses Connect; returns the message box's text.
    QString ConnectTo(int reader) {
        Combo()->setCurrentIndex(
            reader < 0 ? -1
                       : Combo()->findText(QString::fromStdString(bench.ReaderNames()[reader])));
        QString message;
        OnMessageBox([&](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            box->close();
        });
        static_cast<QAbstractButton*>(window->Control(IDC_CONNECT))->click();
        ProcessEventsUntil([&] { return !message.isEmpty(); });
        return message;
    }

    TokenBench bench;
    std::unique_ptr<CKestruneDlg> window;
    std::unique_ptr<CountedReaders> readers;
};

TEST_F(LoopsInTheWindow, TokenShowsInTheLabelsAndClearsWhenLifted) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "2100000042"});
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(ConnectTo(0), "Successful operation!");

    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(bench.WaitCard(0, true));
    const auto seen = Clock::now();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000042"; }));
    EXPECT_LT(Clock::now() - seen, std::chrono::seconds(1));
    EXPECT_FALSE(Shown(IDC_TIME).isEmpty());

    ASSERT_TRUE(token->Lift());
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return Shown(IDC_SERIAL).isEmpty() && Shown(IDC_TIME).isEmpty(); }));
    EXPECT_EQ(token->Counter("read"), 1u);
}

TEST_F(LoopsInTheWindow, ConnectWithoutSelectionWarnsAndTheLoopGoesOn) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "2100000042", "--placed"});
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000042"; }));
    EXPECT_EQ(ConnectTo(-1), "Please select a card reader!");
    ASSERT_TRUE(token->Lift());
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL).isEmpty(); }));
}

TEST_F(LoopsInTheWindow, ConnectWhileAWatchPassWaitsOnTheWindow) {
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    for (int round = 0; round < 5; ++round) {
        PassWaitsOnTheWindow();
        const auto started = Clock::now();
        EXPECT_EQ(ConnectTo(round % 2), "Successful operation!");
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    }
    EXPECT_EQ(g_watchState.load(), 1);
}

TEST_F(LoopsInTheWindow, ClosingWhileBothLoopsRunEndsThemCleanly) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "2100000042", "--placed"});
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000042"; }));
    PassWaitsOnTheWindow();  // closing finds a pass waiting on the window

    const auto started = Clock::now();
    window->reject();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    const int lists = readers->lists, connects = readers->connects;
    ProcessEventsUntil([] { return false; }, 200);
    EXPECT_EQ(readers->lists, lists);
    EXPECT_EQ(readers->connects, connects);
    EXPECT_EQ(g_watchState.load(), 0);
}

// pcscd dies while the program is connected (as in a crash) and is started again: the reader list
// empties and fills again, the connected reader's token is read again, and both loops go on,
// without a restart of the program or a new Connect.
TEST_F(LoopsInTheWindow, PcscdKilledWhileConnectedAndStartedAgain) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "2100000042", "--placed"});
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000042"; }));
    const uint64_t reads = token->Counter("read");

    bench.KillDaemon();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Combo()->count() == 0; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL).isEmpty(); }));

    ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Combo()->count() == 2; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000042"; }));
    EXPECT_EQ(token->Counter("read"), reads + 1);

    // Neither loop is stuck: both keep passing, and closing ends them at once.
    const int lists = readers->lists, connects = readers->connects;
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_GT(readers->lists, lists);
    EXPECT_GT(readers->connects, connects);
    EXPECT_EQ(g_watchState.load(), 1);
    const auto started = Clock::now();
    window->reject();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(g_watchState.load(), 0);
}

// The longest the window's event loop goes without running a 10 ms timer, over the given time.
qint64 LongestEventGapMs(int forMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    QEventLoop loop;
    QTimer::singleShot(forMs, &loop, &QEventLoop::quit);
    loop.exec();
    return std::max(longest, clock.elapsed() - last);
}

// A token that takes 2 s for each answer (4 s for a read): the window goes on serving events
// while it is read; Connect to another reader and closing the window wait at most for the
// answers still due.
TEST_F(LoopsInTheWindow, ASlowTokenKeepsTheWindowResponsiveAndConnectAndClosingWork) {
    // Two reader lines, so that the slow token's reader shares no driver with the other.
    ASSERT_TRUE(bench.RestartDaemon({"Ondrel Bench A", "Ondrel Bench B"})) << bench.LastError();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Combo()->count() == 4; }));
    TokenSimulator* slow = bench.StartSimulator(0, {"--serial", "2100000001", "--placed"});
    TokenSimulator* quick = bench.StartSimulator(2, {"--serial", "2100000002", "--placed"});
    ASSERT_TRUE(slow && quick);
    ASSERT_EQ(slow->Command("delay 2000"), "ok");
    ASSERT_TRUE(bench.WaitCard(0, true) && bench.WaitCard(2, true));
    constexpr auto kAnswersDue = std::chrono::milliseconds(2 * 2000 + 1000);

    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    EXPECT_LT(LongestEventGapMs(1500), 250);
    EXPECT_TRUE(Shown(IDC_SERIAL).isEmpty()) << "the read was still going on meanwhile";

    auto started = Clock::now();
    EXPECT_EQ(ConnectTo(2), "Successful operation!");
    EXPECT_LT(Clock::now() - started, kAnswersDue);
    started = Clock::now();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "2100000002"; }));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));

    // Closing while the slow token is being read again.
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    ProcessEventsUntil([] { return false; }, 300);
    started = Clock::now();
    window->reject();
    EXPECT_LT(Clock::now() - started, kAnswersDue);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(g_watchState.load(), 0);
}

// The window is closed while a burn's message box is open, as the system may close it: the box
// goes, the burn finishes its records, and the window ends with its loops.
TEST_F(LoopsInTheWindow, ClosingWhileABurnsMessageBoxIsOpenEndsCleanly) {
    TokenSimulator* token = bench.StartSimulator(
        0, {"--serial", "4172031000777", "--key", "000102030405060708090A0B0C0D0E0F", "--placed"});
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(ConnectTo(0), "Successful operation!");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Shown(IDC_SERIAL) == "4172031000777"; }));

    QString shown;
    bool closed = false;
    OnMessageBox([&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        closed = window->close();
    });
    window->SetText(IDC_SEED, u"JBSWY3DPEHPK3PXP");
    static_cast<QAbstractButton*>(window->Control(IDC_BURN_SEED))->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return closed; }, 10000));
    EXPECT_EQ(shown, "CardVerify failed!");
    EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::activeModalWidget() == nullptr; }));

    const auto started = Clock::now();
    window.reset();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    // The attempt was recorded whole: its log line ends the file.
    QFile log("TamrekOndrelLog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.endsWith(" 4172031000777 fail\r\n")) << lines.right(80).toStdString();
    EXPECT_EQ(g_failCount.load(), 1);
    EXPECT_EQ(g_watchState.load(), 0);
}

}  // namespace

// The window tests run on the offscreen platform, in a scratch folder (start-up opens its log
// file in the current folder).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) return 2;
    return RUN_ALL_TESTS();
}
