// Burns on several readers at once, each attempt on a thread of its own with its own dialog, as
// the production line runs them: every attempt is recorded once, whole, in the order it ended,
// and the journal keeps exactly the entries whose secret is not in a CSV file.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "burn/token_messages.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "seeds/seed_source.h"
#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"
#include "token/token_library.h"

namespace {

const std::u16string kCsvName = u"burns.csv";
const std::u16string kJournal = u"TamrekOndrelJournal.txt";
const std::string kCsvHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";
// A CSV file that opens but takes no byte: the row is lost after the burn.
const char16_t kFullDevice[] = u"/dev/full";
const std::string kSeeds[] = {"GEZDGNBVGY3TQOJQ", "MFRGGZDFMZTWQ2LK", "ONSWG4TFORXW4ZLS"};

// Makes the attempts overlap for certain, whatever the scheduler does: attempt i starts once
// attempt i-1 is at the token (its journal entry and CSV file are open by then); the tokens that
// are burnt take their seeds together; each attempt adds its list row (its log line begun,
// nothing else of its records written) only once every attempt is that far; then they end one at
// a time, in the order the case gives.
class Overlap {
  public:
    Overlap(size_t count, size_t burns, std::vector<int> endOrder)
        : atToken_(count, false), count_(count), burns_(burns), endOrder_(std::move(endOrder)) {}

    void AtToken(int index) {
        std::lock_guard<std::mutex> lock(mutex_);
        atToken_[size_t(index)] = true;
        changed_.notify_all();
    }
    void Start(int index) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (index > 0) Wait(lock, [&] { return bool(atToken_[size_t(index - 1)]); });
    }
    void InBurn() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++inBurn_;
        changed_.notify_all();
        Wait(lock, [&] { return inBurn_ == burns_; });
    }
    void AtListRow(int index) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++atRow_;
        changed_.notify_all();
        Wait(lock, [&] { return atRow_ == count_; });
        Wait(lock, [&] { return ended_ < endOrder_.size() && endOrder_[ended_] == index; });
    }
    void Ended() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ended_;
        changed_.notify_all();
    }
    bool stalled() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stalled_;
    }

  private:
    // A wait that cannot hang the test: a stall is a failure, reported as such.
    template <typename Ready>
    void Wait(std::unique_lock<std::mutex>& lock, Ready ready) {
        if (!changed_.wait_for(lock, std::chrono::seconds(20), ready)) stalled_ = true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> atToken_;
    size_t count_;
    size_t burns_;
    size_t inBurn_ = 0;
    size_t atRow_ = 0;
    size_t ended_ = 0;
    std::vector<int> endOrder_;
    bool stalled_ = false;
};

// How each reader's token answers, by the reader's name; set before the threads start.
struct TokenScript {
    int index = 0;
    std::string serial;
    int verifyResult = 0;
    int burnResult = 0;
};
std::map<std::string, TokenScript> g_tokens;
Overlap* g_overlap = nullptr;

int ReadToken(const char* reader, char* serial, int* serialLength, char* clock, int*) {
    const TokenScript& token = g_tokens.at(reader);
    g_overlap->AtToken(token.index);
    std::strncpy(serial, token.serial.c_str(), size_t(*serialLength) - 1);
    serial[*serialLength - 1] = 0;
    std::strncpy(clock, "2026/03/04/05/06/07", 63);
    return 0;
}
int VerifyToken(const char* reader, const char*) {
    return g_tokens.at(reader).verifyResult;
}
int BurnToken(const char* reader, const char*, unsigned char*, int) {
    g_overlap->InBurn();
    return g_tokens.at(reader).burnResult;
}
// Tokens on different readers are burnt side by side, as the production line does with our
// library.
int ParallelReaders() {
    return 1;
}

class OverlappingWindow : public FakeWindow {
  public:
    int index = 0;
    void ListInsertRow(int id, int row, const Texts& cells) override {
        g_overlap->AtListRow(index);
        FakeWindow::ListInsertRow(id, row, cells);
    }
};

struct ReaderDialog {
    OverlappingWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};

// One reader's attempt: how its token and its CSV file behave.
struct AttemptCase {
    int verifyResult = 0;
    int burnResult = 0;
    const char16_t* csvName = kCsvName.c_str();

    bool Burnt() const { return verifyResult == 0 && burnResult == 0; }
    bool RowLost() const { return Burnt() && csvName != kCsvName; }
    // Its secret may be on a token and is in no CSV file.
    bool Kept() const { return (verifyResult == 0 && burnResult != 0) || RowLost(); }
    std::u16string Message() const {
        if (verifyResult != 0) return kCardVerifyFailed;
        if (burnResult != 0) return kBurnUncertainMessage;
        if (RowLost()) return kCsvRowLostMessage;
        return {};
    }
};

struct ParallelCase {
    const char* name;
    std::vector<AttemptCase> attempts;
    std::vector<int> endOrder;
};

void PrintTo(const ParallelCase& c, std::ostream* out) {
    *out << c.name;
}

std::string SerialOf(size_t index) {
    return "41720310000" + std::to_string(10 + index);
}

class ParallelBurns : public InWorkingFolder, public ::testing::WithParamInterface<ParallelCase> {
  protected:
    void SetUp() override {
        InWorkingFolder::SetUp();
        ForgetEarlierJournalEntries();
        g_tokenApi = {};
        g_tokenApi.CardReadSnAndTime = &ReadToken;
        g_tokenApi.CardVerify = &VerifyToken;
        g_tokenApi.CardBurnSeed = &BurnToken;
        g_tokenApi.CardParallelReaders = &ParallelReaders;
        g_customerKey.Set(u"57EE78C05FFF6B5D0AC061C6E5635B4B");
        {
            std::lock_guard<std::mutex> lock(g_seedLock);
            g_seedMap.clear();
            g_seedSource = kSeedSourceNone;
        }
        g_totalCount = g_successCount = g_failCount = 0;
    }
    void TearDown() override {
        CloseLogFile();
        g_tokenApi = {};
        g_tokens.clear();
        g_overlap = nullptr;
        InWorkingFolder::TearDown();
    }
};

TEST_P(ParallelBurns, RecordEachAttemptOnceAndKeepOnlyTheUnsettledSecrets) {
    const ParallelCase& c = GetParam();
#ifdef _WIN32
    for (const AttemptCase& attempt : c.attempts)
        if (attempt.RowLost()) GTEST_SKIP() << "no device that takes no byte";
#endif
    const size_t count = c.attempts.size();
    size_t burns = 0;
    for (const AttemptCase& attempt : c.attempts) burns += attempt.verifyResult == 0;
    Overlap overlap(count, burns, c.endOrder);
    g_overlap = &overlap;
    std::vector<std::unique_ptr<ReaderDialog>> dialogs;
    std::vector<std::u16string> readers;
    for (size_t i = 0; i < count; ++i) {
        readers.push_back(u"Scripted Reader 00 0" + Utf8ToUtf16(std::to_string(i)));
        g_tokens[Utf16ToUtf8(readers[i])] = {int(i), SerialOf(i), c.attempts[i].verifyResult,
                                             c.attempts[i].burnResult};
        auto reader = std::make_unique<ReaderDialog>();
        reader->ui.index = int(i);
        reader->state.m_bBurning = 1;
        reader->state.m_strSerial.Set(Utf8ToUtf16(SerialOf(i)));
        reader->ui.SetText(IDC_SEED, Utf8ToUtf16(kSeeds[i]));
        reader->ui.SetText(IDC_CSV_NAME, c.attempts[i].csvName);
        reader->ui.SetChecked(IDC_SAVE_CSV, true);
        dialogs.push_back(std::move(reader));
    }
    OpenLogFile(dialogs[0]->dlg);

    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            overlap.Start(int(i));
            BurnCurrentToken(dialogs[i]->dlg, readers[i]);
            overlap.Ended();
        });
    for (std::thread& thread : threads) thread.join();
    ASSERT_FALSE(overlap.stalled()) << "the attempts did not overlap as the case asks";

    // Each attempt told its own operator of its own failure only: the entries of attempts still
    // running are no earlier burns left unsettled.
    int burnt = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::u16string message = c.attempts[i].Message();
        EXPECT_EQ(dialogs[i]->ui.messages(), message.empty() ? Texts{} : Texts{message}) << i;
        burnt += c.attempts[i].Burnt();
    }
    // The last attempt to end shows every count.
    FakeWindow& last = dialogs[size_t(c.endOrder.back())]->ui;
    EXPECT_EQ((Texts{last.GetText(IDC_TOTAL), last.GetText(IDC_SUCCESS), last.GetText(IDC_FAIL)}),
              (Texts{Utf8ToUtf16(std::to_string(count)), Utf8ToUtf16(std::to_string(burnt)),
                     Utf8ToUtf16(std::to_string(int(count) - burnt))}));

    // One whole log line per attempt, in the order they ended; one CSV row per burn that went to
    // the file, under one header; in the journal, the entries of the kept secrets, as written.
    std::string log, csv, journal;
    for (int index : c.endOrder) {
        const AttemptCase& attempt = c.attempts[size_t(index)];
        const std::string serial = SerialOf(size_t(index));
        log += "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + serial +
               (attempt.Burnt() ? " Success" : " fail") + "\r\n";
        if (attempt.Burnt() && !attempt.RowLost())
            csv += "user@example.com," + serial + "," + kSeeds[index] + ",30,Tamrek,K710\r\n";
    }
    for (size_t i = 0; i < count; ++i)
        if (c.attempts[i].Kept())
            journal += "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + SerialOf(i) + " " +
                       kSeeds[i] + " " + Utf16ToUtf8(c.attempts[i].csvName) + "\r\n";
    const std::string logFile = ReadFile(u"TamrekOndrelLog.txt");
    EXPECT_TRUE(std::regex_match(logFile, std::regex(log))) << logFile;
    EXPECT_EQ(ReadFile(kCsvName), csv.empty() ? "<missing>" : kCsvHeader + csv);
    const std::string journalFile = ReadFile(kJournal);
    if (journal.empty())
        EXPECT_EQ(journalFile, "<missing>");
    else
        EXPECT_TRUE(std::regex_match(journalFile, std::regex(journal))) << journalFile;
}

const AttemptCase kBurnt{};
const AttemptCase kRefused{9, 0};
const AttemptCase kUncertain{0, 9};
const AttemptCase kRowLost{0, 0, kFullDevice};

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelBurns,
    ::testing::Values(ParallelCase{"BothBurnt", {kBurnt, kBurnt}, {0, 1}},
                      ParallelCase{"LaterOneEndsFirst", {kBurnt, kBurnt}, {1, 0}},
                      ParallelCase{"ThreeEndingMiddleFirst", {kBurnt, kBurnt, kBurnt}, {1, 0, 2}},
                      ParallelCase{"FirstUncertain", {kUncertain, kBurnt}, {0, 1}},
                      ParallelCase{"SecondUncertain", {kBurnt, kUncertain}, {0, 1}},
                      ParallelCase{"SecondUncertainEndsFirst", {kBurnt, kUncertain}, {1, 0}},
                      ParallelCase{"FirstRowLost", {kRowLost, kBurnt}, {0, 1}},
                      ParallelCase{"MiddleRowLost", {kBurnt, kRowLost, kBurnt}, {0, 1, 2}},
                      // The first made the CSV file, then gave it up: the other's row is in it.
                      ParallelCase{"FirstRefusedByItsToken", {kRefused, kBurnt}, {0, 1}}),
    [](const ::testing::TestParamInfo<ParallelCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
