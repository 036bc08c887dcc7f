// The burn procedure against the fake window and a scripted token library: the seed each source
// gives, every failure with its message and its records, and what a success leaves behind.
#include "burn/burn_procedure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#endif

#include "burn/burn_journal.h"
#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "seeds/seed_source.h"
#include "tests/burn/working_folder.h"
#include "tests/keys/qt_printers.h"
#include "tests/support/fake_window.h"
#include "token/token_library.h"

namespace {

const QString kSerial = "4172031000001";
const QString kSeed16 = "GEZDGNBVGY3TQOJQ";  // the bytes "1234567890"
const QString kCsvName = "burns.csv";
const QString kJournal = "TamrekOndrelJournal.txt";
const QString kReader = "Scripted Reader 00 00";
const QByteArray kCsvHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";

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
    static inline QByteArray burnt, reader, key, swappedTo;
    static inline bool lockedAtEveryCall = true;
    static inline DialogState* shown = nullptr;
    static inline std::function<void()> onBurn;  // runs as the token takes the seed

    static int Read(const char* r, char* serial, int* serialLength, char* clock, int*) {
        ++reads;
        reader = r;
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
        const QByteArray answer =
            swappedTo.isEmpty() ? shown->m_strSerial.Get().toLocal8Bit() : swappedTo;
        qstrncpy(serial, answer.constData(), size_t(*serialLength));
        qstrncpy(clock, "2026/03/04/05/06/07", 64);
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
        burnt = QByteArray(reinterpret_cast<const char*>(seed), length);
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
        if (onBurn) onBurn();
        return burnResult;
    }
};

// A seed library's GetSeed, scripted: its result, the count it reports and the bytes it writes.
struct ScriptedLibrary {
    static inline int result = 0, count = 0;
    static inline QByteArray bytes, askedFor;
    static int GetSeed(const char* serial, int serialLength, unsigned char* seed, int* seedLength) {
        askedFor = QByteArray(serial, serialLength);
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
    void SetText(int id, const QString& text) override {
        MaybePress();
        FakeWindow::SetText(id, text);
    }
    void ListInsertRow(int id, int row, const QStringList& cells) override {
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
        g_customerKey.Set("57EE78C05FFF6B5D0AC061C6E5635B4B");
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
        g_readerName.Set(QString());
        InWorkingFolder::TearDown();
    }
    void UseSeedMap(std::map<std::u16string, std::u16string> map) {
        std::lock_guard<std::mutex> lock(g_seedLock);
        g_seedMap = std::move(map);
        g_seedSource = kSeedSourceMap;
    }
    void UseLibrary(int result, int count, QByteArray bytes) {
        std::lock_guard<std::mutex> lock(g_seedLock);
        g_seedSource = kSeedSourceLibrary;
        g_pfnGetSeed = &ScriptedLibrary::GetSeed;
        ScriptedLibrary::result = result;
        ScriptedLibrary::count = count;
        ScriptedLibrary::bytes = std::move(bytes);
    }
    QStringList Row(int index) { return f.ui.control(IDC_LOG_LIST).rows.at(size_t(index)); }
    QStringList Counters() {
        return {f.ui.GetText(IDC_TOTAL), f.ui.GetText(IDC_SUCCESS), f.ui.GetText(IDC_FAIL)};
    }

    PressingDialog f;
};

// A log line of this run: the time stamp, the serial and the outcome.
QRegularExpression LogLine(const QByteArray& serial, const char* outcome) {
    return QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " +
                              QRegularExpression::escape(QString::fromUtf8(serial)) + " " +
                              outcome + "\r\n$");
}

struct FailureCase {
    const char* name;
    QString field;  // the seed field at burn time
    std::function<void(BurnProcedure&)> arrange;
    QString message;
    int verifies, burns;  // calls that reached the token library
    QString rowSerial;
    QByteArray logSerial;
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
    f.ui.OnMessageBox(
        [&](const QString&) { rowsWhenShown = int(f.ui.control(IDC_LOG_LIST).rows.size()); });

    BurnCurrentToken(f.dlg, kReader);

    EXPECT_EQ(f.ui.messages(), QStringList{c.message});
    EXPECT_EQ(rowsWhenShown, 0) << "the message comes before the records";
    EXPECT_EQ(ScriptedToken::verifies, c.verifies);
    EXPECT_EQ(ScriptedToken::burns, c.burns);
    // Disarmed, counted once as a failure, one row, one whole log line, no CSV row.
    EXPECT_EQ(f.state.m_bBurning.load(), 0);
    EXPECT_EQ(g_burnPending.load(), 0);
    EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), kBurnButtonIdle);
    EXPECT_EQ(Counters(), (QStringList{"1", "0", "1"}));
    ASSERT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 1u);
    EXPECT_EQ(Row(0), (QStringList{c.rowSerial, "Operation failed"}));
    EXPECT_TRUE(LogLine(c.logSerial, "fail").match(ReadFile("TamrekOndrelLog.txt")).hasMatch())
        << ReadFile("TamrekOndrelLog.txt").toStdString();
    EXPECT_EQ(ReadFile(kCsvName), "<missing>");
    EXPECT_FALSE(QFileInfo(kJournal).isFile()) << "no entry stays for a token not burnt";
    EXPECT_EQ(f.ui.GetText(IDC_SEED), c.field);
}

const QString kNoSeed = "No seed found for serial number!";
const std::u16string kSerial16 = kSerial.toStdU16String();

INSTANTIATE_TEST_SUITE_P(
    Cases, BurnFailures,
    ::testing::Values(
        FailureCase{"NoSerial", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set(QString()); },
                    "No card detected!", 0, 0, "", ""},
        FailureCase{"SerialNotInTheMap", "",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{u"4172031000002", u"3132"}});
                    },
                    kNoSeed, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"NoSeedSource", "", nullptr, "Please select a seed file!", 0, 0, kSerial,
                    kSerial.toUtf8()},
        FailureCase{"MapSeedLongerThanTheTokenTakes", "",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{kSerial16, std::u16string(2 * 97, u'A')}});
                    },
                    "Seed too long", 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"MapSeedEmpty", "",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{kSerial16, u""}});
                    },
                    kNoSeed, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"LibraryHasNone", "",
                    [](BurnProcedure& t) { t.UseLibrary(1, 20, QByteArray(20, 'x')); }, kNoSeed, 0,
                    0, kSerial, kSerial.toUtf8()},
        FailureCase{"LibrarySeedTooLong", "",
                    [](BurnProcedure& t) { t.UseLibrary(0, 97, QByteArray(96, 'x')); },
                    "Seed too long", 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"LibrarySeedEmpty", "", [](BurnProcedure& t) { t.UseLibrary(0, 0, {}); },
                    kNoSeed, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"LibraryWithoutGetSeed", "",
                    [](BurnProcedure& t) {
                        t.UseLibrary(0, 20, QByteArray(20, 'x'));
                        g_pfnGetSeed = nullptr;
                    },
                    kNoSeed, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"TypedSeedOfZeroBytesOnly", "AAAAAAAAAAAAAAAA", nullptr, "Seed too short", 0, 0,
                    kSerial, kSerial.toUtf8()},
        FailureCase{"FieldEditedToAnInvalidSeed", "GEZDGNBVGY3TQOJ1", nullptr,
                    "Seed is not valid base32", 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"FieldEditedToATooLongSeed", QString(159, 'A') + "Q", nullptr, "Seed too long",
                    0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"SerialBreakingTheRecords", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set("4172\r\n0,1"); },
                    "Invalid serial number!", 0, 0, "4172??0,1", "4172??0,1"},
        FailureCase{"SerialLikeAFormula", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set("=1+2"); },
                    "Invalid serial number!", 0, 0, "=1+2", "=1+2"},
        FailureCase{"TokenSwappedSinceItWasRead", kSeed16,
                    [](BurnProcedure&) { ScriptedToken::swappedTo = "4172031000009"; },
                    kTokenChangedMessage, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"TokenGoneBeforeVerify", kSeed16,
                    [](BurnProcedure&) { ScriptedToken::readResult = 5; }, "CardVerify failed!", 0,
                    0, kSerial, kSerial.toUtf8()},
        FailureCase{"CsvInAMissingFolder", kSeed16,
                    [](BurnProcedure& t) { t.f.ui.SetText(IDC_CSV_NAME, "missing/burns.csv"); },
                    kCsvOpenFailedMessage, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"CsvWithoutAName", kSeed16,
                    [](BurnProcedure& t) { t.f.ui.SetText(IDC_CSV_NAME, ""); },
                    kCsvOpenFailedMessage, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"JournalCannotBeWritten", kSeed16,
                    [](BurnProcedure&) { ASSERT_TRUE(QDir().mkdir(kJournal)); },
                    kJournalFailedMessage, 0, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"VerifyRefused", kSeed16,
                    [](BurnProcedure&) { ScriptedToken::verifyResult = 7; }, "CardVerify failed!",
                    1, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"BurnRefused", kSeed16, [](BurnProcedure&) { ScriptedToken::burnResult = 9; },
                    "CardBurnSeed failed!", 1, 1, kSerial, kSerial.toUtf8()}));

TEST_F(BurnProcedure, TypedSeedIsDecodedInMemoryAndBurnt) {
    f.ui.SetText(IDC_SEED, "gezd gnbv gy3t qojq==");  // normalised at burn time too
    // While the token takes the seed, its secret is on disk already, for the owner's eyes only.
    QByteArray journalAtBurn;
    QFileDevice::Permissions journalPermissions;
    ScriptedToken::onBurn = [&] {
        journalAtBurn = ReadFile(kJournal);
        journalPermissions = QFile::permissions(kJournal);
    };
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                   "4172031000001 GEZDGNBVGY3TQOJQ burns.csv\r\n$")
                    .match(QString::fromLatin1(journalAtBurn))
                    .hasMatch())
        << journalAtBurn.toStdString();
    EXPECT_FALSE(journalPermissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther));
    // The serial number was read again, under the lock, just before the verify.
    EXPECT_EQ(ScriptedToken::reads, 1);

    EXPECT_TRUE(f.ui.messages().isEmpty());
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
    EXPECT_EQ(Counters(), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(Row(0), (QStringList{kSerial, "Successful operation"}));
    EXPECT_TRUE(
        LogLine(kSerial.toUtf8(), "Success").match(ReadFile("TamrekOndrelLog.txt")).hasMatch());
    EXPECT_EQ(ReadFile(kCsvName),
              kCsvHeader + "user@example.com,4172031000001,GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n");
    // Nothing else was written: no seed file, no trace of the seed on disk.
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"TamrekOndrelLog.txt", kCsvName}));
    EXPECT_EQ(f.ui.GetText(IDC_SEED), "gezd gnbv gy3t qojq==");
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
    const QByteArray earlier = "2026-03-04 05:06:07 4172031000000 GEZDGNBVGY3TQOJQ 12345.csv\r\n";
    WriteFile(kJournal, earlier);
    f.ui.SetText(IDC_SEED, kSeed16);
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(f.ui.messages(), QStringList{kUnsettledBurnsMessage});
    EXPECT_EQ(Counters(), (QStringList{"2", "2", "0"}));
    EXPECT_EQ(ReadFile(kCsvName).count('\n'), 3);
    EXPECT_EQ(ReadFile(kJournal), earlier);

    ReportUnsettledBurns(f.dlg);  // the next start
    EXPECT_EQ(f.ui.messages(), (QStringList{kUnsettledBurnsMessage, kUnsettledBurnsMessage}));
    ASSERT_TRUE(QFile::remove(kJournal));
    ReportUnsettledBurns(f.dlg);  // nothing to tell
    EXPECT_EQ(f.ui.messages().size(), 2);
}

// With the CSV not asked for, neither it nor the journal is written.
TEST_F(BurnProcedure, NoCsvAskedForWritesNoSecret) {
    f.ui.SetChecked(IDC_SAVE_CSV, false);
    f.ui.SetText(IDC_SEED, kSeed16);
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(Counters(), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"TamrekOndrelLog.txt"});
}

TEST_F(BurnProcedure, ShortFieldUsesTheChosenSource) {
    // Seed map from a seed file, then a seed library: each gives its bytes to the token and
    // their base32 to the CSV.
    f.ui.SetText(IDC_SEED, "");
    UseSeedMap({{kSerial16, u"00FF10"}});
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(ScriptedToken::burnt, QByteArray::fromHex("00FF10"));

    const QByteArray librarySeed = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F1011121314");
    UseLibrary(0, 20, librarySeed);
    f.state.m_bBurning = 1;
    g_burnPending = 1;
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(ScriptedLibrary::askedFor, kSerial.toUtf8());
    EXPECT_EQ(ScriptedToken::burnt, librarySeed);

    EXPECT_TRUE(f.ui.messages().isEmpty());
    EXPECT_EQ(Counters(), (QStringList{"2", "2", "0"}));
    const std::string librarySecret =
        Base32Encode(reinterpret_cast<const uint8_t*>(librarySeed.constData()), 20);
    EXPECT_EQ(ReadFile(kCsvName),
              kCsvHeader + "user@example.com,4172031000001,AD7RA,30,Tamrek,K710\r\n" +
                  "user@example.com,4172031000001," + QByteArray::fromStdString(librarySecret) +
                  ",30,Tamrek,K710\r\n");
}

TEST_F(BurnProcedure, AttemptsAreListedNewestFirstAndLoggedInOrder) {
    f.ui.SetText(IDC_SEED, kSeed16);
    const QString serials[] = {"4172020000001", "4172021000002", "4172029000003"};
    const int burnResults[] = {0, 3, 0};
    for (int i = 0; i < 3; ++i) {
        f.state.m_strSerial.Set(serials[i]);
        f.state.m_bBurning = 1;
        ScriptedToken::burnResult = burnResults[i];
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(Counters(), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(Row(0), (QStringList{serials[2], "Successful operation"}));
    EXPECT_EQ(Row(1), (QStringList{serials[1], "Operation failed"}));
    EXPECT_EQ(Row(2), (QStringList{serials[0], "Successful operation"}));
    const QList<QByteArray> lines = ReadFile("TamrekOndrelLog.txt").split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and nothing after the last line end
    EXPECT_TRUE(lines[0].endsWith(" 4172020000001 Success\r"));
    EXPECT_TRUE(lines[1].endsWith(" 4172021000002 fail\r"));
    EXPECT_TRUE(lines[2].endsWith(" 4172029000003 Success\r"));
    EXPECT_EQ(ReadFile(kCsvName).count('\n'), 3);  // the header and two rows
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
    const QString next = f.ui.GetText(IDC_SEED);
    EXPECT_NE(next, kSeed16);
    EXPECT_TRUE(QRegularExpression("^[A-Z2-7]{32}$").match(next).hasMatch()) << next.toStdString();
}

TEST_F(BurnProcedure, TimeStampIsTheStartOfTheAttempt) {
    f.ui.SetText(IDC_SEED, kSeed16);
    ScriptedToken::verifyResult = 1;
    // The operator takes a while to close the box.
    f.ui.OnMessageBox([](const QString&) { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    const std::time_t started = std::time(nullptr);
    BurnCurrentToken(f.dlg, kReader);
    const QByteArray line = ReadFile("TamrekOndrelLog.txt");
    const bool stampAtStart = line.startsWith(LogTimeStamp(started).c_str()) ||
                              line.startsWith(LogTimeStamp(started + 1).c_str());
    EXPECT_TRUE(stampAtStart) << line.toStdString();
}

#ifdef __linux__
// A file system of the test's own: a tmpfs of a few pages at a new folder, seen by this process
// only. Empty when the system does not let the test mount one.
QString MountTinyFileSystem(const QString& name, const char* options) {
    static const bool privateMounts =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateMounts || !QDir().mkdir(name)) return {};
    const QString path = QDir::current().absoluteFilePath(name);
    if (mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, options) != 0) return {};
    return path;
}

// Fills the file system at path until no byte more fits.
void Fill(const QString& path) {
    QFile filler(path + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

TEST_F(BurnProcedure, FullFileSystemStopsTheLogButNotTheBurnsAndTearsNoLine) {
    CloseLogFile();
    const QString folder = MountTinyFileSystem("full", "size=16k");
    if (folder.isEmpty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    ASSERT_TRUE(QDir::setCurrent(folder));
    // Earlier lines that leave room for the start of a line only, once the rest is filled.
    const QByteArray earlier = QByteArray(4096 - 12, 'x') + "\r\n";
    WriteFile("TamrekOndrelLog.txt", earlier);
    OpenLogFile(f.dlg);
    Fill(folder);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_SAVE_CSV, false);

    BurnCurrentToken(f.dlg, kReader);  // its line finds no room: the log stops there
    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg, kReader);
    }
    EXPECT_EQ(Counters(), (QStringList{"3", "3", "0"}));
    EXPECT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 3u);
    EXPECT_TRUE(f.ui.messages().isEmpty());
    // Nothing of the line that did not fit stays, and later lines are not written even with
    // room again, so no line is ever torn.
    EXPECT_EQ(ReadFile("TamrekOndrelLog.txt"), earlier);
    CloseLogFile();
}

TEST_F(BurnProcedure, CsvOnAReadOnlyMediumStopsTheBurnBeforeTheToken) {
    const QString readOnly = MountTinyFileSystem("readonly", "size=16k,mode=0555");
    if (readOnly.isEmpty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    ASSERT_EQ(mount(nullptr, readOnly.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                    nullptr),
              0);
    f.ui.SetText(IDC_CSV_NAME, readOnly + "/burns.csv");
    f.ui.SetText(IDC_SEED, kSeed16);
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.ui.messages(), QStringList{kCsvOpenFailedMessage});
    EXPECT_EQ(ScriptedToken::verifies + ScriptedToken::burns, 0);
    EXPECT_EQ(Counters(), (QStringList{"1", "0", "1"}));
    EXPECT_FALSE(QFile::exists(readOnly + "/burns.csv"));
}

// The disk fills between the check and the row: the burn is the success it is, the operator is
// told, and the secret stays in the journal and in the field.
TEST_F(BurnProcedure, RowLostAfterTheBurnIsReportedAndItsSecretKept) {
    const QString folder = MountTinyFileSystem("small", "size=16k");
    if (folder.isEmpty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    const QString csv = folder + "/burns.csv";
    f.ui.SetText(IDC_CSV_NAME, csv);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_RANDOM_AFTER_BURN, true);
    ScriptedToken::onBurn = [&] { Fill(folder); };
    BurnCurrentToken(f.dlg, kReader);

    EXPECT_EQ(f.ui.messages(), QStringList{kCsvRowLostMessage});
    EXPECT_EQ(Counters(), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(Row(0), (QStringList{kSerial, "Successful operation"}));
    EXPECT_EQ(f.ui.GetText(IDC_SEED), kSeed16);
    EXPECT_EQ(ReadFile(csv), QByteArray());
    const QByteArray kept = ReadFile(kJournal);
    EXPECT_TRUE(kept.endsWith(" 4172031000001 GEZDGNBVGY3TQOJQ " + csv.toLocal8Bit() + "\r\n"))
        << kept.toStdString();

    // With room again, the next burn's row goes in; the kept entry stays, told of once.
    ScriptedToken::onBurn = nullptr;
    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    f.state.m_bBurning = 1;
    BurnCurrentToken(f.dlg, kReader);
    EXPECT_EQ(f.ui.messages(), (QStringList{kCsvRowLostMessage, kUnsettledBurnsMessage}));
    EXPECT_EQ(ReadFile(csv).count('\n'), 2);
    EXPECT_EQ(ReadFile(kJournal), kept);
}
#endif

}  // namespace
