// The program killed outright in the middle of burning: every attempt that ended is in the log and
// the CSV file whole, and the one cut short after its token was burnt, between the two halves of
// its log line and before its CSV row, leaves no torn line and its secret in the journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/loops/scripted_stack.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_files.h"
#include "tests/support/token_bench.h"
#include "token/token_library.h"

namespace {

using namespace std::chrono_literals;

const char kFriendlyName[] = "Ondrel Bench K";
const std::u16string kReader = u"Ondrel Bench K 00 00";

const char kLastSerial[] = "4172031000399";

// A window that kills its program as the last token's row goes into the log list: after that
// token is burnt, between the two halves of its log line, before its CSV row.
class KillingWindow : public FakeWindow {
  public:
    void ListInsertRow(int id, int row, const Texts& cells) override {
        if (!cells.empty() && cells[0] == Utf8ToUtf16(kLastSerial)) raise(SIGKILL);
        FakeWindow::ListInsertRow(id, row, cells);
    }
};

struct KillingDialog {
    KillingWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};

// The burning side, in a process of its own: start-up as the window does it, Connect to the
// reader, and a burn armed again for every token laid on, until the process is killed. It starts
// once the bench's reader is there (a byte on `startFd`): a reader that comes while the monitor
// begins its first wait is another matter than the one tested here.
[[noreturn]] void BurnUntilKilled(int startFd) {
    char go = 0;
    if (read(startFd, &go, 1) != 1) _exit(1);
    void* library = LoadTokenLibrary();
    ResolveTokenApi(library, g_tokenApi);
    g_customerKey.Set(u"57EE78C05FFF6B5D0AC061C6E5635B4B");
    auto* d = new KillingDialog;  // lives until the kill
    OpenLogFile(d->dlg);
    d->ui.SetText(IDC_CSV_NAME, u"burns.csv");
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
            d->ui.SetText(IDC_SEED, u"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
            OnBurnSeed(d->dlg);
            d->ui.RunEnableTimers();
        }
        std::this_thread::sleep_for(5ms);
    }
}

// The file's bytes split at every LF, as many pieces as LFs plus one; none for a missing file.
std::vector<std::string> Lines(const std::u16string& name) {
    const std::string bytes = ReadFileBytes(name);
    if (bytes == "<missing>") return {};
    std::vector<std::string> lines(1);
    for (char c : bytes) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

TEST(BurningKilled, EveryEndedAttemptIsRecordedWholeAndTheCutOneKeepsItsSecret) {
    constexpr int kBurns = 3;
    TempFolder folder;
    ASSERT_TRUE(folder.isValid());
    std::filesystem::current_path(folder.fsPath());
    TokenBench bench;  // nothing started yet: the child must not share the parent's PC/SC state
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const pid_t burner = fork();
    ASSERT_NE(burner, -1);
    if (burner == 0) BurnUntilKilled(start[0]);
    close(start[0]);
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
    ASSERT_EQ(write(start[1], "g", 1), 1);
    close(start[1]);
    for (int i = 0; i < kBurns; ++i) {
        ASSERT_TRUE(token->Set("serial", "417203100030" + std::to_string(i)));
        ASSERT_TRUE(token->Place());
        ASSERT_TRUE(
            WaitFor([&] { return Lines(u"TamrekOndrelLog.txt").size() == size_t(i) + 2; }, 10s))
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

    const std::vector<std::string> log = Lines(u"TamrekOndrelLog.txt");
    ASSERT_EQ(log.size(), size_t(kBurns) + 1);  // whole lines, and nothing after the last line end
    EXPECT_EQ(log.back(), std::string());
    const std::vector<std::string> csv = Lines(u"burns.csv");
    ASSERT_EQ(csv.size(),
              size_t(kBurns) + 2);  // the header, a row per burn, nothing after the last
    for (size_t i = 0; i < size_t(kBurns); ++i) {
        const std::string serial = "417203100030" + std::to_string(i);
        EXPECT_TRUE(std::regex_match(
            log[i],
            std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + serial + " Success\r")))
            << log[i];
        EXPECT_EQ(csv[i + 1], "user@example.com," + serial +
                                  ",JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP,30,Tamrek,K710\r");
    }
    // The burnt token's secret is on disk, for its owner only, and the next start tells of it.
    const std::vector<std::string> journal = Lines(u"TamrekOndrelJournal.txt");
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].ends_with(" 4172031000399 JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP burns.csv\r"))
        << journal[0];
    struct stat info {};
    ASSERT_EQ(stat("TamrekOndrelJournal.txt", &info), 0);
    EXPECT_EQ(info.st_mode & (S_IRGRP | S_IROTH), 0u);
    FakeDialog restarted;
    ReportUnsettledBurns(restarted.dlg);
    EXPECT_EQ(restarted.ui.messages(), Texts{kUnsettledBurnsMessage});
    EXPECT_EQ(Lines(u"TamrekOndrelJournal.txt"), journal);
}

}  // namespace
