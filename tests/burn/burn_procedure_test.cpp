// The burn procedure against the fake window and a scripted token library: the seed each source
// gives, every failure with its message and its records, and what a success leaves behind.
#include "burn/burn_procedure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

#include "burn/burn_records.h"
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

// The token library's CardVerify and CardBurnSeed, scripted.
struct ScriptedToken {
    static inline int verifyResult = 0, burnResult = 0;
    static inline int verifies = 0, burns = 0;
    static inline QByteArray burnt, reader, key;
    static inline bool lockedAtEveryCall = true;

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

class BurnProcedure : public InWorkingFolder {
  public:
    void SetUp() override {
        InWorkingFolder::SetUp();
        ScriptedToken::verifyResult = ScriptedToken::burnResult = 0;
        ScriptedToken::verifies = ScriptedToken::burns = 0;
        ScriptedToken::burnt.clear();
        ScriptedToken::lockedAtEveryCall = true;
        ScriptedLibrary::result = 0;
        ScriptedLibrary::count = 0;
        ScriptedLibrary::bytes.clear();
        g_tokenApi = {};
        g_tokenApi.CardVerify = &ScriptedToken::Verify;
        g_tokenApi.CardBurnSeed = &ScriptedToken::Burn;
        g_readerName.Set("Scripted Reader 00 00");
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

    FakeDialog f;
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

    BurnCurrentToken(f.dlg);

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
        FailureCase{"VerifyRefused", kSeed16,
                    [](BurnProcedure&) { ScriptedToken::verifyResult = 7; }, "CardVerify failed!",
                    1, 0, kSerial, kSerial.toUtf8()},
        FailureCase{"BurnRefused", kSeed16, [](BurnProcedure&) { ScriptedToken::burnResult = 9; },
                    "CardBurnSeed failed!", 1, 1, kSerial, kSerial.toUtf8()}));

TEST_F(BurnProcedure, TypedSeedIsDecodedInMemoryAndBurnt) {
    f.ui.SetText(IDC_SEED, "gezd gnbv gy3t qojq==");  // normalised at burn time too
    BurnCurrentToken(f.dlg);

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

TEST_F(BurnProcedure, ShortFieldUsesTheChosenSource) {
    // Seed map from a seed file, then a seed library: each gives its bytes to the token and
    // their base32 to the CSV.
    f.ui.SetText(IDC_SEED, "");
    UseSeedMap({{kSerial16, u"00FF10"}});
    BurnCurrentToken(f.dlg);
    EXPECT_EQ(ScriptedToken::burnt, QByteArray::fromHex("00FF10"));

    const QByteArray librarySeed = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F1011121314");
    UseLibrary(0, 20, librarySeed);
    f.state.m_bBurning = 1;
    g_burnPending = 1;
    BurnCurrentToken(f.dlg);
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
        BurnCurrentToken(f.dlg);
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
    BurnCurrentToken(f.dlg);
    EXPECT_EQ(f.ui.GetText(IDC_SEED), kSeed16);

    ScriptedToken::burnResult = 0;
    f.state.m_bBurning = 1;
    BurnCurrentToken(f.dlg);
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
    BurnCurrentToken(f.dlg);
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

TEST_F(BurnProcedure, FullFileSystemStopsTheLogButNotTheBurns) {
    CloseLogFile();
    const QString folder = MountTinyFileSystem("full", "size=16k");
    if (folder.isEmpty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    ASSERT_TRUE(QDir::setCurrent(folder));
    OpenLogFile(f.dlg);
    Fill(folder);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_SAVE_CSV, false);

    BurnCurrentToken(f.dlg);  // its line finds no room: the log stops there
    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg);
    }
    EXPECT_EQ(Counters(), (QStringList{"3", "3", "0"}));
    EXPECT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 3u);
    EXPECT_TRUE(f.ui.messages().isEmpty());
    // Later lines are not written even with room again, so no line is ever torn.
    EXPECT_EQ(ReadFile("TamrekOndrelLog.txt"), QByteArray());
    CloseLogFile();
}

TEST_F(BurnProcedure, CsvThatCannotBeWrittenLeavesTheBurnASuccessWithoutARow) {
    const QString readOnly = MountTinyFileSystem("readonly", "size=16k,mode=0555");
    QStringList names = {"missing/burns.csv"};
    if (!readOnly.isEmpty()) {
        ASSERT_EQ(mount(nullptr, readOnly.toLocal8Bit().constData(), nullptr,
                        MS_REMOUNT | MS_RDONLY, nullptr),
                  0);
        names << readOnly + "/burns.csv";
    }
    f.ui.SetText(IDC_SEED, kSeed16);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        f.ui.SetText(IDC_CSV_NAME, name);
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg);
        EXPECT_EQ(Row(0), (QStringList{kSerial, "Successful operation"}));
        EXPECT_FALSE(QFile::exists(name));
    }
    EXPECT_EQ(Counters(),
              (QStringList{QString::number(names.size()), QString::number(names.size()), "0"}));
    EXPECT_TRUE(f.ui.messages().isEmpty());
    if (readOnly.isEmpty()) GTEST_SKIP() << "the read-only case needs a file system of its own";
}
#endif

}  // namespace
