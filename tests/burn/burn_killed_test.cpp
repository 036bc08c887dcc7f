// The program killed outright in the middle of burning: every attempt that ended is in the log and
// the CSV file whole, and the one cut short after its token was burnt, between the two halves of
// its log line and before its CSV row, leaves no torn line and its secret in the journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "burn/burn_journal.h"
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

const char kLastSerial[] = "4172031000399";

// A window that kills its program as the last token's row goes into the log list: after that
// token is burnt, between the two halves of its log line, before its CSV row.
class KillingWindow : public FakeWindow {
  public:
    void ListInsertRow(int id, int row, const QStringList& cells) override {
        if (cells.value(0) == kLastSerial) raise(SIGKILL);
        FakeWindow::ListInsertRow(id, row, cells);
    }
};

struct KillingDialog {
    KillingWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};

// The burning side, in a process of its own: start-up as the window does it, Connect to the
// reader, and a burn armed again for every token laid on, until the process is killed.
[[noreturn]] void BurnUntilKilled() {
    void* library = LoadTokenLibrary();
    ResolveTokenApi(library, g_tokenApi);
    g_customerKey.Set("57EE78C05FFF6B5D0AC061C6E5635B4B");
    auto* d = new KillingDialog;  // lives until the kill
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

TEST(BurningKilled, EveryEndedAttemptIsRecordedWholeAndTheCutOneKeepsItsSecret) {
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
            if (pid == -1) return;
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
    // The next token is burnt, and the program kills itself while it records the attempt.
    ASSERT_TRUE(token->Set("serial", kLastSerial));
    ASSERT_TRUE(token->Place());
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(burner, &status, WNOHANG) == burner; }, 10s));
    killOnExit.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(token->Counter("burn"), uint64_t(kBurns + 1));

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
    // The burnt token's secret is on disk, for its owner only, and the next start tells of it.
    const QList<QByteArray> journal = Lines("TamrekOndrelJournal.txt");
    ASSERT_EQ(journal.size(), 2);
    EXPECT_TRUE(journal[0].endsWith(" 4172031000399 JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP burns.csv\r"))
        << journal[0].toStdString();
    EXPECT_EQ(QFile::permissions("TamrekOndrelJournal.txt") &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    FakeDialog restarted;
    ReportUnsettledBurns(restarted.dlg);
    EXPECT_EQ(restarted.ui.messages(), QStringList{kUnsettledBurnsMessage});
    EXPECT_EQ(Lines("TamrekOndrelJournal.txt"), journal);
}

}  // namespace
