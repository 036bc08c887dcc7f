// The burn procedure against the fake window and a scripted token library: the seed each source
// gives, every failure with its message and its records, and what a success leaves behind.
#include "burn/burn_procedure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "burn/burn_journal.h"
#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "seeds/seed_source.h"
#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"
#include "token/token_library.h"

namespace {

const std::u16string kSerial = u"4172031000001";
const std::u16string kSeed16 = u"GEZDGNBVGY3TQOJQ";  // the bytes "1234567890"
const std::u16string kCsvName = u"burns.csv";
const std::u16string kJournal = u"TamrekOndrelJournal.txt";
const std::u16string kReader = u"Scripted Reader 00 00";
const std::string kCsvHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";

// Whether another thread finds the token lock taken.
bool TokenLockHeld() {
    bool held = false;
    std::thread([&] {
        held = !g_tokenLock.try_lock();
        if (!held) g_tokenLock.unlock();
    }).join();
    return held;
}

// The token library's CardReadSnAndTime, CardVerify and CardBurnSeed, scripted. The token
// answers with the serial number on show, unless it was swapped for another one.
struct ScriptedToken {
    static inline int readResult = 0, verifyResult = 0, burnResult = 0;
    static inline int reads = 0, verifies = 0, burns = 0;
    static inline std::string burnt, reader, key, swappedTo;
    static inline bool lockedAtEveryCall = true;
    static inline DialogState* shown = nullptr;
    static inline std::function<void()> onBurn;  // runs as the token takes the seed

    static int Read(const char* r, char* serial, int* serialLength, char* clock, int*) {
        ++reads;
        reader = r;
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
        const std::string answer =
            swappedTo.empty() ? Utf16ToUtf8(shown->m_strSerial.Get()) : swappedTo;
        // As the library fills its areas: cut to the room, always zero-terminated.
        std::strncpy(serial, answer.c_str(), size_t(*serialLength) - 1);
        serial[*serialLength - 1] = 0;
        std::strncpy(clock, "2026/03/04/05/06/07", 63);
        return readResult;
    }
    static int Verify(const char* r, const char* k) {
        ++verifies;
        reader = r;
        key = k;
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
        return verifyResult;
    }
    static int Burn(const char*, const char*, unsigned char* seed, int length) {
        ++burns;
        burnt = std::string(reinterpret_cast<const char*>(seed), size_t(length));
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
        if (onBurn) onBurn();
        return burnResult;
    }
};

// A seed library's GetSeed, scripted: its result, the count it reports and the bytes it writes.
struct ScriptedLibrary {
    static inline int result = 0, count = 0;
    static inline std::string bytes, askedFor;
    static int GetSeed(const char* serial, int serialLength, unsigned char* seed, int* seedLength) {
        askedFor = std::string(serial, size_t(serialLength));
        if (*seedLength != 96) return 99;
        std::copy(bytes.begin(), bytes.end(), seed);
        *seedLength = count;
        return result;
    }
};

// A window on which the operator may press BURN SEED once the burn has disarmed: the press comes
// with the first request of the burn that is not part of one UI-thread job, as a click would.
class PressingWindow : public FakeWindow {
  public:
    void PressAfterDisarm(Dialog* dlg) { pressOn_ = dlg; }
    void RunOnUiThread(const std::function<void()>& work) override {
        ++jobs_;
        FakeWindow::RunOnUiThread(work);
        --jobs_;
    }
    void SetText(int id, const std::u16string& text) override {
        MaybePress();
        FakeWindow::SetText(id, text);
    }
    void ListInsertRow(int id, int row, const Texts& cells) override {
        MaybePress();
        FakeWindow::ListInsertRow(id, row, cells);
    }

  private:
    void MaybePress() {
        if (pressOn_ == nullptr || jobs_ > 0 || pressOn_->state.m_bBurning.load() != 0) return;
        Dialog* dlg = pressOn_;
        pressOn_ = nullptr;
        OnBurnSeed(*dlg);
    }
    Dialog* pressOn_ = nullptr;
    int jobs_ = 0;
};

struct PressingDialog {
    PressingWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
};

class BurnProcedure : public InWorkingFolder {
  public:
    void SetUp() override {
        InWorkingFolder::SetUp();
        ScriptedToken::readResult = ScriptedToken::verifyResult = ScriptedToken::burnResult = 0;
        ScriptedToken::reads = ScriptedToken::verifies = ScriptedToken::burns = 0;
        ScriptedToken::burnt.clear();
        ScriptedToken::swappedTo.clear();
        ScriptedToken::lockedAtEveryCall = true;
        ScriptedToken::shown = &f.state;
        ScriptedToken::onBurn = nullptr;
        ScriptedLibrary::result = 0;
        ScriptedLibrary::count = 0;
        ScriptedLibrary::bytes.clear();
        g_tokenApi = {};
        g_tokenApi.CardReadSnAndTime = &ScriptedToken::Read;
        g_tokenApi.CardVerify = &ScriptedToken::Verify;
        g_tokenApi.CardBurnSeed = &ScriptedToken::Burn;
        g_readerName.Set(kReader);
        g_customerKey.Set(u"57EE78C05FFF6B5D0AC061C6E5635B4B");
        {
            std::lock_guard<std::mutex> lock(g_seedLock);
            g_seedMap.clear();
            g_seedSource = kSeedSourceNone;
            g_pfnGetSeed = nullptr;
        }
        g_totalCount = g_successCount = g_failCount = 0;
        OpenLogFile(f.dlg);
        // Armed, with a token read, and the CSV asked for.
        f.state.m_bBurning = 1;
        g_burnPending = 1;
        f.ui.SetText(IDC_BURN_SEED, kBurnButtonArmed);
        f.state.m_strSerial.Set(kSerial);
        f.ui.SetText(IDC_CSV_NAME, kCsvName);
        f.ui.SetChecked(IDC_SAVE_CSV, true);
    }
    void TearDown() override {
        CloseLogFile();
        ScriptedToken::onBurn = nullptr;
        g_tokenApi = {};
        g_readerName.Set(std::u16string());
        InWorkingFolder::TearDown();
    }
    void UseSeedMap(std::map<std::u16string, std::u16string> map) {
        std::lock_guard<std::mutex> lock(g_seedLock);
        g_seedMap = std::move(map);
        g_seedSource = kSeedSourceMap;
    }
    void UseLibrary(int result, int count, std::string bytes) {
        std::lock_guard<std::mutex> lock(g_seedLock);
        g_seedSource = kSeedSourceLibrary;
        g_pfnGetSeed = &ScriptedLibrary::GetSeed;
        ScriptedLibrary::result = result;
        ScriptedLibrary::count = count;
        ScriptedLibrary::bytes = std::move(bytes);
    }
    Texts Row(int index) { return f.ui.control(IDC_LOG_LIST).rows.at(size_t(index)); }
    Texts Counters() {
        return {f.ui.GetText(IDC_TOTAL), f.ui.GetText(IDC_SUCCESS), f.ui.GetText(IDC_FAIL)};
    }

    PressingDialog f;
};

// Whether text is one log line of this run: the time stamp, the serial and the outcome.
bool IsLogLine(const std::string& text, const std::string& serial, const std::string& outcome) {
    const std::string tail = serial + " " + outcome + "\r\n";
    constexpr size_t kStamp = 20;  // "YYYY-MM-DD hh:mm:ss "
    return text.size() == kStamp + tail.size() && text.compare(kStamp, tail.size(), tail) == 0 &&
           std::regex_match(text.substr(0, kStamp),
                            std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"));
}

// The file's bytes split at every LF, as many pieces as LFs plus one.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (char c : bytes) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

long LineEnds(const std::string& bytes) {
    return long(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The names in the working folder.
std::set<std::u16string> FilesHere() {
    std::set<std::u16string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files.insert(TextFromPath(entry.path().filename()));
    return files;
}

bool IsFile(const std::u16string& name) {
    return std::filesystem::is_regular_file(PathFromText(name));
}

// Whether anyone but the owner may read or write the file. On Windows the folder's access list
// decides, which the program leaves as it is.
bool OthersMayTouch([[maybe_unused]] const std::u16string& name) {
#ifdef _WIN32
    return false;
#else
    struct stat info {};
    return stat(Utf16ToUtf8(name).c_str(), &info) != 0 ||
           (info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
#endif
}

struct FailureCase {
    const char* name;
    std::u16string field;  // the seed field at burn time
    std::function<void(BurnProcedure&)> arrange;
    std::u16string message;
    int verifies, burns;  // calls that reached the token library
    std::u16string rowSerial;
    std::string logSerial;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class BurnFailures : public BurnProcedure, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BurnFailures, ShowTheirMessageAndAreRecordedAsOneFailure) {
    const FailureCase& c = GetParam();
    f.ui.SetText(IDC_SEED, c.field);
    if (c.arrange) c.arrange(*this);
    int rowsWhenShown = -1;
    f.ui.OnMessageBox([&](const std::u16string&) {
        rowsWhenShown = int(f.ui.control(IDC_LOG_LIST).rows.size());
    });

    BurnCurrentToken(f.dlg, kReader);

    EXPECT_EQ(f.ui.messages(), Texts{c.message});
    EXPECT_EQ(rowsWhenShown, 0) << "the message comes before the records";
    EXPECT_EQ(ScriptedToken::verifies, c.verifies);
    EXPECT_EQ(ScriptedToken::burns, c.burns);
    // Disarmed, counted once as a failure, one row, one whole log line, no CSV row.
    EXPECT_EQ(f.state.m_bBurning.load(), 0);
    EXPECT_EQ(g_burnPending.load(), 0);
    EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), kBurnButtonIdle);
    EXPECT_EQ(Counters(), (Texts{u"1", u"0", u"1"}));
    ASSERT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 1u);
    EXPECT_EQ(Row(0), (Texts{c.rowSerial, u"Operation failed"}));
    EXPECT_TRUE(IsLogLine(ReadFile(u"TamrekOndrelLog.txt"), c.logSerial, "fail"))
        << ReadFile(u"TamrekOndrelLog.txt");
    EXPECT_EQ(ReadFile(kCsvName), "<missing>");
    EXPECT_FALSE(IsFile(kJournal)) << "no entry stays for a token not burnt";
    EXPECT_EQ(f.ui.GetText(IDC_SEED), c.field);
}

const std::u16string kNoSeed = u"No seed found for serial number!";
const std::u16string kSerial16 = kSerial;

INSTANTIATE_TEST_SUITE_P(Cases, BurnFailures,
                         ::testing::Values(FailureCase{"NoSerial", kSeed16,
                                                       [](BurnProcedure& t) {
                                                           t.f.state.m_strSerial.Set(
                                                               std::u16string());
                                                       },
                                                       u"No card detected!", 0, 0, u"", ""},
                                           FailureCase{
                                               "SerialNotInTheMap", u"",
                                               [](BurnProcedure& t) {
                                                   t.UseSeedMap({{u"4172031000002", u"3132"}});
                                               },
                                               kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
                                           FailureCase{"NoSeedSource", u"", nullptr,
                                                       u"Please select a seed file!", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"MapSeedLongerThanTheTokenTakes", u"",
                                                       [](BurnProcedure& t) {
                                                           t.UseSeedMap(
                                                               {{kSerial16,
                                                                 std::u16string(2 * 97, u'A')}});
                                                       },
                                                       u"Seed too long", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"MapSeedEmpty", u"",
                                                       [](BurnProcedure& t) {
                                                           t.UseSeedMap({{kSerial16, u""}});
                                                       },
                                                       kNoSeed, 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{
                                               "LibraryHasNone", u"",
                                               [](BurnProcedure& t) {
                                                   t.UseLibrary(1, 20, std::string(20, 'x'));
                                               },
                                               kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
                                           FailureCase{"LibrarySeedTooLong", u"",
                                                       [](BurnProcedure& t) {
                                                           t.UseLibrary(0, 97,
                                                                        std::string(96, 'x'));
                                                       },
                                                       u"Seed too long", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{
                                               "LibrarySeedEmpty", u"",
                                               [](BurnProcedure& t) { t.UseLibrary(0, 0, {}); },
                                               kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
                                           FailureCase{
                                               "LibraryWithoutGetSeed", u"",
                                               [](BurnProcedure& t) {
                                                   t.UseLibrary(0, 20, std::string(20, 'x'));
                                                   g_pfnGetSeed = nullptr;
                                               },
                                               kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
                                           FailureCase{"TypedSeedOfZeroBytesOnly",
                                                       u"AAAAAAAAAAAAAAAA", nullptr,
                                                       u"Seed too short", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"FieldEditedToAnInvalidSeed",
                                                       u"GEZDGNBVGY3TQOJ1", nullptr,
                                                       u"Seed is not valid base32", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"FieldEditedToATooLongSeed",
                                                       std::u16string(159, u'A') + u"Q", nullptr,
                                                       u"Seed too long", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"SerialBreakingTheRecords", kSeed16,
                                                       [](BurnProcedure& t) {
                                                           t.f.state.m_strSerial.Set(
                                                               u"4172\r\n0,1");
                                                       },
                                                       u"Invalid serial number!", 0, 0,
                                                       u"4172??0,1", "4172??0,1"},
                                           FailureCase{"SerialLikeAFormula", kSeed16,
                                                       [](BurnProcedure& t) {
                                                           t.f.state.m_strSerial.Set(u"=1+2");
                                                       },
                                                       u"Invalid serial number!", 0, 0, u"=1+2",
                                                       "=1+2"},
                                           FailureCase{
                                               "TokenSwappedSinceItWasRead", kSeed16,
                                               [](BurnProcedure&) {
                                                   ScriptedToken::swappedTo = "4172031000009";
                                               },
                                               kTokenChangedMessage, 0, 0, kSerial,
                                               Utf16ToUtf8(kSerial)},
                                           FailureCase{"TokenGoneBeforeVerify", kSeed16,
                                                       [](BurnProcedure&) {
                                                           ScriptedToken::readResult = 5;
                                                       },
                                                       u"CardVerify failed!", 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{
                                               "CsvInAMissingFolder", kSeed16,
                                               [](BurnProcedure& t) {
                                                   t.f.ui.SetText(IDC_CSV_NAME,
                                                                  u"missing/burns.csv");
                                               },
                                               kCsvOpenFailedMessage, 0, 0, kSerial,
                                               Utf16ToUtf8(kSerial)},
                                           FailureCase{"CsvWithoutAName", kSeed16,
                                                       [](BurnProcedure& t) {
                                                           t.f.ui.SetText(IDC_CSV_NAME, u"");
                                                       },
                                                       kCsvOpenFailedMessage, 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"JournalCannotBeWritten", kSeed16,
                                                       [](BurnProcedure&) {
                                                           ASSERT_TRUE(
                                                               std::filesystem::create_directory(
                                                                   PathFromText(kJournal)));
                                                       },
                                                       kJournalFailedMessage, 0, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"VerifyRefused", kSeed16,
                                                       [](BurnProcedure&) {
                                                           ScriptedToken::verifyResult = 7;
                                                       },
                                                       u"CardVerify failed!", 1, 0, kSerial,
                                                       Utf16ToUtf8(kSerial)},
                                           FailureCase{"BurnRefusedWithoutCsv", kSeed16,
                                                       [](BurnProcedure& t) {
                                                           ScriptedToken::burnResult = 9;
                                                           t.f.ui.SetChecked(IDC_SAVE_CSV, false);
                                                       },
                                                       u"CardBurnSeed failed!", 1, 1, kSerial,
                                                       Utf16ToUtf8(kSerial)}));

// A write that fails (the token lifted during it, a reply lost) may have reached the token: with
// the CSV asked for, its secret stays in the journal, the operator is told, and the next start
// reports it again. (Without the CSV no secret was journalled: BurnRefusedWithoutCsv above.)
TEST_F(BurnProcedure, FailedWriteKeepsItsJournalEntry) {
    f.ui.SetText(IDC_SEED, kSeed16);
    ScriptedToken::burnResult = 9;
    BurnCurrentToken(f.dlg, kReader);

    EXPECT_EQ(ScriptedToken::burns, 1);
    EXPECT_EQ(f.ui.messages(), Texts{kBurnUncertainMessage});
    EXPECT_EQ(Counters(), (Texts{u"1", u"0", u"1"}));
    EXPECT_EQ(Row(0), (Texts{kSerial, u"Operation failed"}));
    EXPECT_TRUE(IsLogLine(ReadFile(u"TamrekOndrelLog.txt"), Utf16ToUtf8(kSerial), "fail"));
    EXPECT_EQ(ReadFile(kCsvName), "<missing>");
    const std::string kept = ReadFile(kJournal);
    EXPECT_TRUE(std::regex_match(kept, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"
                                                  "4172031000001 GEZDGNBVGY3TQOJQ burns.csv\r\n")))
        << kept;

    ReportUnsettledBurns(f.dlg);  // the next start
    EXPECT_EQ(f.ui.messages(), (Texts{kBurnUncertainMessage, kUnsettledBurnsMessage}));
    EXPECT_EQ(ReadFile(kJournal), kept);
}

TEST_F(BurnProcedure, TypedSeedIsDecodedInMemoryAndBurnt) {
    f.ui.SetText(IDC_SEED, u"gezd gnbv gy3t qojq==");  // normalised at burn time too
    // While the token takes the seed, its secret is on disk already, for the owner's eyes only.
    std::string journalAtBurn;
    bool othersMayTouchJournal = true;
    ScriptedToken::onBurn = [&] {
        journalAtBurn = ReadFile(kJournal);
        othersMayTouchJournal = OthersMayTouch(kJournal);
    };
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_TRUE(
        std::regex_match(journalAtBurn, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"
                                                   "4172031000001 GEZDGNBVGY3TQOJQ burns.csv\r\n")))
        << journalAtBurn;
    EXPECT_FALSE(othersMayTouchJournal);
    // The serial number was read again, under the lock, just before the verify.
    EXPECT_EQ(ScriptedToken::reads, 1);

    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(ScriptedToken::burnt, "1234567890");
    EXPECT_EQ(ScriptedToken::reader, "Scripted Reader 00 00");
    EXPECT_EQ(ScriptedToken::key, "57EE78C05FFF6B5D0AC061C6E5635B4B");
    // Verify and burn ran as one pair under the token lock, and nothing holds it afterwards.
    EXPECT_TRUE(ScriptedToken::lockedAtEveryCall);
    EXPECT_FALSE(TokenLockHeld());
    {
        std::lock_guard<std::mutex> lock(g_seedLock);
        // The typed seed went to the token and stays nowhere in memory.
        EXPECT_EQ(g_seedSource.load(), kSeedSourceMap);
        EXPECT_TRUE(g_seedMap.empty());
    }
    EXPECT_EQ(f.state.m_bBurning.load(), 0);
    EXPECT_EQ(g_burnPending.load(), 0);
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    EXPECT_EQ(Row(0), (Texts{kSerial, u"Successful operation"}));
    EXPECT_TRUE(IsLogLine(ReadFile(u"TamrekOndrelLog.txt"), Utf16ToUtf8(kSerial), "Success"));
    EXPECT_EQ(ReadFile(kCsvName),
              kCsvHeader + "user@example.com,4172031000001,GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n");
    // Nothing else was written: no seed file, no trace of the seed on disk.
    EXPECT_EQ(FilesHere(), (std::set<std::u16string>{u"TamrekOndrelLog.txt", kCsvName}));
    EXPECT_EQ(f.ui.GetText(IDC_SEED), u"gezd gnbv gy3t qojq==");
}

// The flag and the button's text change in one request: a press that comes in after the burn
// disarmed arms a new burn, and the button says so.
TEST_F(BurnProcedure, APressAfterTheBurnLeavesTheButtonTellingTheState) {
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.PressAfterDisarm(&f.dlg);
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.state.m_bBurning.load(), 1);
    EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), kBurnButtonArmed);
}

// Entries left by a crash are told of once per run, at start-up or at the next burn, and stay.
TEST_F(BurnProcedure, EarlierJournalEntriesAreReportedAndKept) {
    const std::string earlier = "2026-03-04 05:06:07 4172031000000 GEZDGNBVGY3TQOJQ 12345.csv\r\n";
    WriteFile(kJournal, earlier);
    f.ui.SetText(IDC_SEED, kSeed16);
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(f.ui.messages(), Texts{kUnsettledBurnsMessage});
    EXPECT_EQ(Counters(), (Texts{u"2", u"2", u"0"}));
    EXPECT_EQ(LineEnds(ReadFile(kCsvName)), 3);
    EXPECT_EQ(ReadFile(kJournal), earlier);

    ReportUnsettledBurns(f.dlg);  // the next start
    EXPECT_EQ(f.ui.messages(), (Texts{kUnsettledBurnsMessage, kUnsettledBurnsMessage}));
    ASSERT_TRUE(std::filesystem::remove(PathFromText(kJournal)));
    ReportUnsettledBurns(f.dlg);  // nothing to tell
    EXPECT_EQ(f.ui.messages().size(), 2u);
}

// With the CSV not asked for, neither it nor the journal is written.
TEST_F(BurnProcedure, NoCsvAskedForWritesNoSecret) {
    f.ui.SetChecked(IDC_SAVE_CSV, false);
    f.ui.SetText(IDC_SEED, kSeed16);
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    EXPECT_EQ(FilesHere(), std::set<std::u16string>{u"TamrekOndrelLog.txt"});
}

TEST_F(BurnProcedure, ShortFieldUsesTheChosenSource) {
    // Seed map from a seed file, then a seed library: each gives its bytes to the token and
    // their base32 to the CSV.
    f.ui.SetText(IDC_SEED, u"");
    UseSeedMap({{kSerial16, u"00FF10"}});
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(ScriptedToken::burnt, std::string("\x00\xFF\x10", 3));

    const std::string librarySeed = std::string(
        "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14", 20);
    UseLibrary(0, 20, librarySeed);
    f.state.m_bBurning = 1;
    g_burnPending = 1;
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(ScriptedLibrary::askedFor, Utf16ToUtf8(kSerial));
    EXPECT_EQ(ScriptedToken::burnt, librarySeed);

    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(Counters(), (Texts{u"2", u"2", u"0"}));
    const std::string librarySecret =
        Base32Encode(reinterpret_cast<const uint8_t*>(librarySeed.data()), 20);
    EXPECT_EQ(ReadFile(kCsvName),
              kCsvHeader + "user@example.com,4172031000001,AD7RA,30,Tamrek,K710\r\n" +
                  "user@example.com,4172031000001," + librarySecret + ",30,Tamrek,K710\r\n");
}

TEST_F(BurnProcedure, AttemptsAreListedNewestFirstAndLoggedInOrder) {
    f.ui.SetText(IDC_SEED, kSeed16);
    const std::u16string serials[] = {u"4172020000001", u"4172021000002", u"4172029000003"};
    const int burnResults[] = {0, 3, 0};
    for (int i = 0; i < 3; ++i) {
        f.state.m_strSerial.Set(serials[i]);
        f.state.m_bBurning = 1;
        ScriptedToken::burnResult = burnResults[i];
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(Counters(), (Texts{u"3", u"2", u"1"}));
    EXPECT_EQ(Row(0), (Texts{serials[2], u"Successful operation"}));
    EXPECT_EQ(Row(1), (Texts{serials[1], u"Operation failed"}));
    EXPECT_EQ(Row(2), (Texts{serials[0], u"Successful operation"}));
    const std::vector<std::string> lines = SplitLines(ReadFile(u"TamrekOndrelLog.txt"));
    ASSERT_EQ(lines.size(), 4u);  // three lines and nothing after the last line end
    EXPECT_TRUE(lines[0].ends_with(" 4172020000001 Success\r"));
    EXPECT_TRUE(lines[1].ends_with(" 4172021000002 fail\r"));
    EXPECT_TRUE(lines[2].ends_with(" 4172029000003 Success\r"));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(LineEnds(ReadFile(kCsvName)), 3);  // the header and two rows
}

TEST_F(BurnProcedure, RandomSeedAfterSuccessOnly) {
    f.ui.SetChecked(IDC_RANDOM_AFTER_BURN, true);
    f.ui.SetText(IDC_SEED, kSeed16);
    ScriptedToken::burnResult = 1;
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.ui.GetText(IDC_SEED), kSeed16);

    ScriptedToken::burnResult = 0;
    f.state.m_bBurning = 1;
    BurnCurrentToken(f.dlg, kReader);
    const std::u16string next = f.ui.GetText(IDC_SEED);
    EXPECT_NE(next, kSeed16);
    EXPECT_TRUE(std::regex_match(Utf16ToUtf8(next), std::regex("[A-Z2-7]{32}")))
        << Utf16ToUtf8(next);
}

TEST_F(BurnProcedure, TimeStampIsTheStartOfTheAttempt) {
    f.ui.SetText(IDC_SEED, kSeed16);
    ScriptedToken::verifyResult = 1;
    // The operator takes a while to close the box.
    f.ui.OnMessageBox(
        [](const std::u16string&) { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    const std::time_t started = std::time(nullptr);
    BurnCurrentToken(f.dlg, kReader);
    const std::string line = ReadFile(u"TamrekOndrelLog.txt");
    const bool stampAtStart =
        line.starts_with(LogTimeStamp(started)) || line.starts_with(LogTimeStamp(started + 1));
    EXPECT_TRUE(stampAtStart) << line;
}

#ifdef __linux__
// A file system of the test's own: a tmpfs of a few pages at a new folder, seen by this process
// only. Empty when the system does not let the test mount one.
std::u16string MountTinyFileSystem(const std::u16string& name, const char* options) {
    static const bool privateMounts =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    std::error_code error;
    if (!privateMounts || !std::filesystem::create_directory(PathFromText(name), error)) return {};
    const std::filesystem::path path = std::filesystem::absolute(PathFromText(name));
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options) != 0) return {};
    return TextFromPath(path);
}

// Fills the file system at path until no byte more fits.
void Fill(const std::u16string& path) {
    std::ofstream filler(PathFromText(path + u"/filler"), std::ios::binary);
    ASSERT_TRUE(filler.is_open());
    const std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
}

TEST_F(BurnProcedure, FullFileSystemStopsTheLogButNotTheBurnsAndTearsNoLine) {
    CloseLogFile();
    const std::u16string folder = MountTinyFileSystem(u"full", "size=16k");
    if (folder.empty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    std::filesystem::current_path(PathFromText(folder));
    // Earlier lines that leave room for the start of a line only, once the rest is filled.
    const std::string earlier = std::string(4096 - 12, 'x') + "\r\n";
    WriteFile(u"TamrekOndrelLog.txt", earlier);
    OpenLogFile(f.dlg);
    Fill(folder);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_SAVE_CSV, false);

    BurnCurrentToken(f.dlg, kReader);  // its line finds no room: the log stops there
    ASSERT_TRUE(std::filesystem::remove(PathFromText(folder + u"/filler")));
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(Counters(), (Texts{u"3", u"3", u"0"}));
    EXPECT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 3u);
    EXPECT_TRUE(f.ui.messages().empty());
    // Nothing of the line that did not fit stays, and later lines are not written even with
    // room again, so no line is ever torn.
    EXPECT_EQ(ReadFile(u"TamrekOndrelLog.txt"), earlier);
    CloseLogFile();
}

TEST_F(BurnProcedure, CsvOnAReadOnlyMediumStopsTheBurnBeforeTheToken) {
    const std::u16string readOnly = MountTinyFileSystem(u"readonly", "size=16k,mode=0555");
    if (readOnly.empty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    ASSERT_EQ(
        mount(nullptr, Utf16ToUtf8(readOnly).c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    f.ui.SetText(IDC_CSV_NAME, readOnly + u"/burns.csv");
    f.ui.SetText(IDC_SEED, kSeed16);
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.ui.messages(), Texts{kCsvOpenFailedMessage});
    EXPECT_EQ(ScriptedToken::verifies + ScriptedToken::burns, 0);
    EXPECT_EQ(Counters(), (Texts{u"1", u"0", u"1"}));
    EXPECT_FALSE(std::filesystem::exists(PathFromText(readOnly + u"/burns.csv")));
}

// The disk fills between the check and the row: the burn is the success it is, the operator is
// told, and the secret stays in the journal and in the field.
TEST_F(BurnProcedure, RowLostAfterTheBurnIsReportedAndItsSecretKept) {
    const std::u16string folder = MountTinyFileSystem(u"small", "size=16k");
    if (folder.empty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    const std::u16string csv = folder + u"/burns.csv";
    f.ui.SetText(IDC_CSV_NAME, csv);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_RANDOM_AFTER_BURN, true);
    ScriptedToken::onBurn = [&] { Fill(folder); };
    BurnCurrentToken(f.dlg, kReader);

    EXPECT_EQ(f.ui.messages(), Texts{kCsvRowLostMessage});
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    EXPECT_EQ(Row(0), (Texts{kSerial, u"Successful operation"}));
    EXPECT_EQ(f.ui.GetText(IDC_SEED), kSeed16);
    EXPECT_EQ(ReadFile(csv), std::string());
    const std::string kept = ReadFile(kJournal);
    EXPECT_TRUE(kept.ends_with(" 4172031000001 GEZDGNBVGY3TQOJQ " + Utf16ToUtf8(csv) + "\r\n"))
        << kept;

    // With room again, the next burn's row goes in; the kept entry stays, told of once.
    ScriptedToken::onBurn = nullptr;
    ASSERT_TRUE(std::filesystem::remove(PathFromText(folder + u"/filler")));
    f.state.m_bBurning = 1;
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.ui.messages(), (Texts{kCsvRowLostMessage, kUnsettledBurnsMessage}));
    EXPECT_EQ(LineEnds(ReadFile(csv)), 2);
    EXPECT_EQ(ReadFile(kJournal), kept);
}
#endif

}  // namespace
