// The burn procedure against the fake window and a scripted token library: the seed each source
// gives, every failure with its message and its records, and what a success leaves behind.
#include "burn/burn_procedure.h"

#include <gtest/gtest.h>

#include <algorithm>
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

#include "burn/burn_records.h"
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

// The token library's CardVerify and CardBurnSeed, scripted.
struct ScriptedToken {
    static inline int verifyResult = 0, burnResult = 0;
    static inline int verifies = 0, burns = 0;
    static inline std::string burnt, reader, key;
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
        burnt = std::string(reinterpret_cast<const char*>(seed), size_t(length));
        lockedAtEveryCall = lockedAtEveryCall && TokenLockHeld();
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
        g_readerName.Set(u"Scripted Reader 00 00");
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

    FakeDialog f;
};

// Whether text is one log line of this run: the time stamp, the serial and the outcome.
bool IsLogLine(const std::string& text, const std::string& serial, const std::string& outcome) {
    const std::string tail = serial + " " + outcome + "\r\n";
    constexpr size_t kStamp = 20;  // "YYYY-MM-DD hh:mm:ss "
    return text.size() == kStamp + tail.size() && text.compare(kStamp, tail.size(), tail) == 0 &&
           std::regex_match(text.substr(0, kStamp),
                            std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"));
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

    BurnCurrentToken(f.dlg);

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
    EXPECT_EQ(f.ui.GetText(IDC_SEED), c.field);
}

const std::u16string kNoSeed = u"No seed found for serial number!";
const std::u16string kSerial16 = kSerial;

INSTANTIATE_TEST_SUITE_P(
    Cases, BurnFailures,
    ::testing::Values(
        FailureCase{"NoSerial", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set(std::u16string()); },
                    u"No card detected!", 0, 0, u"", ""},
        FailureCase{"SerialNotInTheMap", u"",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{u"4172031000002", u"3132"}});
                    },
                    kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"NoSeedSource", u"", nullptr, u"Please select a seed file!", 0, 0, kSerial,
                    Utf16ToUtf8(kSerial)},
        FailureCase{"MapSeedLongerThanTheTokenTakes", u"",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{kSerial16, std::u16string(2 * 97, u'A')}});
                    },
                    u"Seed too long", 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"MapSeedEmpty", u"",
                    [](BurnProcedure& t) {
                        t.UseSeedMap({{kSerial16, u""}});
                    },
                    kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"LibraryHasNone", u"",
                    [](BurnProcedure& t) { t.UseLibrary(1, 20, std::string(20, 'x')); }, kNoSeed, 0,
                    0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"LibrarySeedTooLong", u"",
                    [](BurnProcedure& t) { t.UseLibrary(0, 97, std::string(96, 'x')); },
                    u"Seed too long", 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"LibrarySeedEmpty", u"", [](BurnProcedure& t) { t.UseLibrary(0, 0, {}); },
                    kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"LibraryWithoutGetSeed", u"",
                    [](BurnProcedure& t) {
                        t.UseLibrary(0, 20, std::string(20, 'x'));
                        g_pfnGetSeed = nullptr;
                    },
                    kNoSeed, 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"TypedSeedOfZeroBytesOnly", u"AAAAAAAAAAAAAAAA", nullptr, kNoSeed, 0, 0,
                    kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"FieldEditedToAnInvalidSeed", u"GEZDGNBVGY3TQOJ1", nullptr,
                    u"Seed is not valid base32", 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"FieldEditedToATooLongSeed", std::u16string(154, u'A') + u"Q", nullptr,
                    u"Seed too long", 0, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"SerialBreakingTheRecords", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set(u"4172\r\n0,1"); },
                    u"Invalid serial number!", 0, 0, u"4172??0,1", "4172??0,1"},
        FailureCase{"SerialLikeAFormula", kSeed16,
                    [](BurnProcedure& t) { t.f.state.m_strSerial.Set(u"=1+2"); },
                    u"Invalid serial number!", 0, 0, u"=1+2", "=1+2"},
        FailureCase{"VerifyRefused", kSeed16,
                    [](BurnProcedure&) { ScriptedToken::verifyResult = 7; }, u"CardVerify failed!",
                    1, 0, kSerial, Utf16ToUtf8(kSerial)},
        FailureCase{"BurnRefused", kSeed16, [](BurnProcedure&) { ScriptedToken::burnResult = 9; },
                    u"CardBurnSeed failed!", 1, 1, kSerial, Utf16ToUtf8(kSerial)}));

TEST_F(BurnProcedure, TypedSeedIsDecodedInMemoryAndBurnt) {
    f.ui.SetText(IDC_SEED, u"gezd gnbv gy3t qojq==");  // normalised at burn time too
    BurnCurrentToken(f.dlg);

    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(ScriptedToken::burnt, "1234567890");
    EXPECT_EQ(ScriptedToken::reader, "Scripted Reader 00 00");
    EXPECT_EQ(ScriptedToken::key, "57EE78C05FFF6B5D0AC061C6E5635B4B");
    // Verify and burn ran as one pair under the token lock, and nothing holds it afterwards.
    EXPECT_TRUE(ScriptedToken::lockedAtEveryCall);
    EXPECT_FALSE(TokenLockHeld());
    {
        std::lock_guard<std::mutex> lock(g_seedLock);
        EXPECT_EQ(g_seedSource.load(), kSeedSourceMap);
        EXPECT_EQ(g_seedMap,
                  (std::map<std::u16string, std::u16string>{{kSerial16, u"31323334353637383930"}}));
    }
    EXPECT_EQ(f.state.m_bBurning.load(), 0);
    EXPECT_EQ(g_burnPending.load(), 0);
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    EXPECT_EQ(Row(0), (Texts{kSerial, u"Successful operation"}));
    EXPECT_TRUE(IsLogLine(ReadFile(u"TamrekOndrelLog.txt"), Utf16ToUtf8(kSerial), "Success"));
    EXPECT_EQ(ReadFile(kCsvName),
              kCsvHeader + "user@example.com,4172031000001,GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n");
    // Nothing else was written: no seed file, no trace of the seed on disk.
    std::set<std::u16string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files.insert(TextFromPath(entry.path().filename()));
    EXPECT_EQ(files, (std::set<std::u16string>{u"TamrekOndrelLog.txt", kCsvName}));
    EXPECT_EQ(f.ui.GetText(IDC_SEED), u"gezd gnbv gy3t qojq==");
}

TEST_F(BurnProcedure, ShortFieldUsesTheChosenSource) {
    // Seed map from a seed file, then a seed library: each gives its bytes to the token and
    // their base32 to the CSV.
    f.ui.SetText(IDC_SEED, u"");
    UseSeedMap({{kSerial16, u"00FF10"}});
    BurnCurrentToken(f.dlg);
    EXPECT_EQ(ScriptedToken::burnt, std::string("\x00\xFF\x10", 3));

    const std::string librarySeed = std::string(
        "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14", 20);
    UseLibrary(0, 20, librarySeed);
    f.state.m_bBurning = 1;
    g_burnPending = 1;
    BurnCurrentToken(f.dlg);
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
        BurnCurrentToken(f.dlg);
    }
    EXPECT_EQ(Counters(), (Texts{u"3", u"2", u"1"}));
    EXPECT_EQ(Row(0), (Texts{serials[2], u"Successful operation"}));
    EXPECT_EQ(Row(1), (Texts{serials[1], u"Operation failed"}));
    EXPECT_EQ(Row(2), (Texts{serials[0], u"Successful operation"}));
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(u"TamrekOndrelLog.txt"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);  // three lines, each with its line end
    EXPECT_TRUE(lines[0].ends_with(" 4172020000001 Success\r"));
    EXPECT_TRUE(lines[1].ends_with(" 4172021000002 fail\r"));
    EXPECT_TRUE(lines[2].ends_with(" 4172029000003 Success\r"));
    EXPECT_TRUE(ReadFile(u"TamrekOndrelLog.txt").ends_with("\n"));
    const std::string csv = ReadFile(kCsvName);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);  // the header and two rows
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
    BurnCurrentToken(f.dlg);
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

TEST_F(BurnProcedure, FullFileSystemStopsTheLogButNotTheBurns) {
    CloseLogFile();
    const std::u16string folder = MountTinyFileSystem(u"full", "size=16k");
    if (folder.empty()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
    std::filesystem::current_path(PathFromText(folder));
    OpenLogFile(f.dlg);
    Fill(folder);
    f.ui.SetText(IDC_SEED, kSeed16);
    f.ui.SetChecked(IDC_SAVE_CSV, false);

    BurnCurrentToken(f.dlg);  // its line finds no room: the log stops there
    ASSERT_TRUE(std::filesystem::remove(PathFromText(folder + u"/filler")));
    for (int i = 0; i < 2; ++i) {
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg);
    }
    EXPECT_EQ(Counters(), (Texts{u"3", u"3", u"0"}));
    EXPECT_EQ(f.ui.control(IDC_LOG_LIST).rows.size(), 3u);
    EXPECT_TRUE(f.ui.messages().empty());
    // Later lines are not written even with room again, so no line is ever torn.
    EXPECT_EQ(ReadFile(u"TamrekOndrelLog.txt"), std::string());
    CloseLogFile();
}

TEST_F(BurnProcedure, CsvThatCannotBeWrittenLeavesTheBurnASuccessWithoutARow) {
    const std::u16string readOnly = MountTinyFileSystem(u"readonly", "size=16k,mode=0555");
    Texts names = {u"missing/burns.csv"};
    if (!readOnly.empty()) {
        ASSERT_EQ(
            mount(nullptr, Utf16ToUtf8(readOnly).c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
            0);
        names.push_back(readOnly + u"/burns.csv");
    }
    f.ui.SetText(IDC_SEED, kSeed16);
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        f.ui.SetText(IDC_CSV_NAME, name);
        f.state.m_bBurning = 1;
        BurnCurrentToken(f.dlg);
        EXPECT_EQ(Row(0), (Texts{kSerial, u"Successful operation"}));
        EXPECT_FALSE(std::filesystem::exists(PathFromText(name)));
    }
    EXPECT_EQ(Counters(),
              (Texts{DecimalText(int(names.size())), DecimalText(int(names.size())), u"0"}));
    EXPECT_TRUE(f.ui.messages().empty());
    if (readOnly.empty()) GTEST_SKIP() << "the read-only case needs a file system of its own";
}
#endif

}  // namespace
