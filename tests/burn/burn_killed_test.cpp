// The program killed outright in the middle of burning: every attempt that ended is in the log and
// the CSV file whole, and the one cut short while it was being recorded leaves no torn line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/loops/scripted_stack.h"
#include "tests/support/fake_window.h"
#include "tests/support/token_bench.h"
#include "token/token_library.h"

namespace {

using namespace std::chrono_literals;

const char kFriendlyName[] = "Ondrel Bench K";
const QString kReader = "Ondrel Bench K 00 00";

// A window whose log list takes a second for each row: an attempt spends that second between
// the two halves of its log line.
class SlowListWindow : public FakeWindow {
  public:
    void ListInsertRow(int id, int row, const QStringList& cells) override {
        std::this_thread::sleep_for(1s);
        FakeWindow::ListInsertRow(id, row, cells);
    }
};

struct SlowListDialog {
    SlowListWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};

// The burning side, in a process of its own: start-up as the window does it, Connect to the
// reader, and a burn armed again for every token laid on, until the process is killed.
[[noreturn]] void BurnUntilKilled() {
    void* library = LoadTokenLibrary();
    ResolveTokenApi(library, g_tokenApi);
    g_customerKey.Set("57EE78C05FFF6B5D0AC061C6E5635B4B");
    auto* d = new SlowListDialog;  // lives until the kill
    OpenLogFile(d->dlg);
    d->ui.SetText(IDC_CSV_NAME, "burns.csv");
    d->ui.SetChecked(IDC_SAVE_CSV, true);
    g_readPending = 1;
    g_burnPending = 1;
    StartReaderMonitor(d->dlg);
    for (;;) {
        if (g_watchState.load() == 0) {
            for (int i = 0; i < d->ui.ComboCount(IDC_READERS); ++i)
                if (d->ui.ComboText(IDC_READERS, i) == kReader) {
                    d->ui.SelectComboEntry(IDC_READERS, i);
                    OnConnect(d->dlg);
                }
        } else if (d->state.m_bBurning.load() == 0 && d->state.m_strSerial.IsEmpty()) {
            d->ui.SetText(IDC_SEED, "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
            OnBurnSeed(d->dlg);
            d->ui.RunEnableTimers();
        }
        std::this_thread::sleep_for(5ms);
    }
}

QList<QByteArray> Lines(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().split('\n');
}

TEST(BurningKilled, EveryEndedAttemptIsRecordedWholeAndNothingIsTorn) {
    constexpr int kBurns = 3;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    TokenBench bench;  // nothing started yet: the child must not share the parent's PC/SC state
    const pid_t burner = fork();
    ASSERT_NE(burner, -1);
    if (burner == 0) BurnUntilKilled();
    struct KillOnExit {
        pid_t pid;
        ~KillOnExit() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } killOnExit{burner};

    ASSERT_TRUE(bench.StartDaemon({kFriendlyName})) << bench.LastError();
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "4172031000300"});
    ASSERT_NE(token, nullptr);
    for (int i = 0; i < kBurns; ++i) {
        ASSERT_TRUE(token->Set("serial", "417203100030" + std::to_string(i)));
        ASSERT_TRUE(token->Place());
        ASSERT_TRUE(WaitFor([&] { return Lines("TamrekOndrelLog.txt").size() == i + 2; }, 10s))
            << "burn " << i;
        ASSERT_TRUE(token->Lift());
        ASSERT_TRUE(bench.WaitCard(0, false));
    }
    // The next token is burnt, and the program is killed while it records the attempt: after the
    // first half of the log line, before the second.
    ASSERT_TRUE(token->Set("serial", "4172031000399"));
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(WaitFor([&] { return token->Counter("burn") == kBurns + 1; }, 10s));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(burner, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(burner, &status, 0), burner);
    EXPECT_TRUE(WIFSIGNALED(status));

    const QList<QByteArray> log = Lines("TamrekOndrelLog.txt");
    ASSERT_EQ(log.size(), kBurns + 1);  // whole lines, and nothing after the last line end
    EXPECT_EQ(log.last(), QByteArray());
    const QList<QByteArray> csv = Lines("burns.csv");
    ASSERT_EQ(csv.size(), kBurns + 2);  // the header, a row per burn, nothing after the last
    for (int i = 0; i < kBurns; ++i) {
        const QByteArray serial = "417203100030" + QByteArray::number(i);
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + serial +
                                       " Success\r$")
                        .match(QString::fromLatin1(log[i]))
                        .hasMatch())
            << log[i].toStdString();
        EXPECT_EQ(csv[i + 1], "user@example.com," + serial +
                                  ",JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP,30,Tamrek,K710\r");
    }
}

}  // namespace
