// Burning on the bench: our pcscd with virtual readers, simulated tokens and our token library,
// driven through the real loops and the window's operations, as an operator burns tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "dialog/text.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "seeds/seed_source.h"
#include "tests/burn/run_tool.h"
#include "tests/burn/window_on_the_bench.h"
#include "tests/loops/scripted_stack.h"

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

using namespace std::chrono_literals;

const std::u16string kSeed = u"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";
const std::u16string kSeedHex = u"48656C6C6F21DEADBEEF48656C6C6F21DEADBEEF";
const std::string kBurnUncertain = Utf16ToUtf8(kBurnUncertainMessage);

// The CSV rows after the header, as their fields.
using CsvRow = std::vector<std::string>;
std::vector<CsvRow> CsvRows() {
    std::ifstream file(WindowOnTheBench::kCsvName, std::ios::binary);
    std::vector<CsvRow> rows;
    std::string line;
    std::getline(file, line);  // the header
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        CsvRow fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The files of the working folder, by name.
std::set<std::string> FilesHere() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.insert(entry.path().filename().string());
    return names;
}

// The hex of the bytes that a base32 secret of the CSV stands for.
std::string HexOfBase32(std::string secret) {
    while (secret.size() % 8) secret += '=';
    return RunTool("sh", {"-c", "base32 -d | od -An -tx1 | tr -d ' \\n' | tr a-f A-F"}, secret);
}

class BurnOnTheBench : public WindowOnTheBench {
  protected:
    Texts Rows(int index) { return d.ui.control(IDC_LOG_LIST).rows.at(size_t(index)); }
};

TEST_F(BurnOnTheBench, ArmedBurnWritesTheSeedAndRecordsIt) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "4172031000042"});
    ASSERT_NE(token, nullptr);
    ConnectTo(0);
    Arm(Utf8ToUtf16(LowerAscii(Utf16ToUtf8(kSeed))));  // as an authenticator might show it

    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(Attempts(1));
    EXPECT_EQ(d.ui.messages(), Texts{u"Successful operation!"});
    EXPECT_EQ(token->Seed(), Utf16ToUtf8(kSeedHex));
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    EXPECT_EQ(Rows(0), (Texts{u"4172031000042", u"Successful operation"}));
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_TRUE(LogLines()[0].ends_with(u" 4172031000042 Success"));
    EXPECT_EQ(d.ui.GetText(IDC_BURN_SEED), kBurnButtonIdle);
    EXPECT_EQ(d.state.m_bBurning.load(), 0);

    // The CSV row's secret is what the token now holds: the token's own code, at its own clock,
    // is the code an authenticator computes from that secret.
    const std::vector<CsvRow> rows = CsvRows();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(rows[0][1], "4172031000042");
    EXPECT_EQ(rows[0][2], Utf16ToUtf8(kSeed));
    EXPECT_EQ(HexOfBase32(rows[0][2]), Utf16ToUtf8(kSeedHex));
    const auto status = token->Status();
    EXPECT_EQ(RunTool("oathtool", {"--totp", "-b", rows[0][2], "--now", "@" + status.at("clock")}),
              status.at("code"));
    // No seed file or anything else holding the seed was written.
    EXPECT_EQ(FilesHere(), (std::set<std::string>{"TamrekOndrelLog.txt", "burns.csv"}));

    // The next token laid on is only read: one press burns one token.
    ASSERT_TRUE(token->Lift());
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.IsEmpty(); }));
    ASSERT_TRUE(token->Set("serial", "4172031000043"));
    ASSERT_TRUE(token->Set("seed", "none"));
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.Get() == u"4172031000043"; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(token->Counter("burn"), 1u);
    EXPECT_EQ(token->Seed(), "none");
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
}

TEST_F(BurnOnTheBench, ArmingWhileATokenLiesThereBurnsItAtTheNextPass) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "4172021000007", "--placed"});
    ASSERT_NE(token, nullptr);
    ConnectTo(0);
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.Get() == u"4172021000007"; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(token->Counter("burn"), 0u);

    Arm(kSeed);
    ASSERT_TRUE(Attempts(1));
    EXPECT_EQ(token->Seed(), Utf16ToUtf8(kSeedHex));
    EXPECT_EQ(Counters(), (Texts{u"1", u"1", u"0"}));
    // It stays on the reader and is not burnt again.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(token->Counter("burn"), 1u);
}

struct TokenFailure {
    const char* name;
    std::vector<std::string> options;  // the simulator's
    const char* dropOn;                // the command at which the token is lifted, or null
    const char* message;
    uint64_t burnsReceived;
    const char* swapTo = nullptr;   // another token's serial, answering once this one was read
    const char* csvName = nullptr;  // a CSV file name other than the usual
};
void PrintTo(const TokenFailure& c, std::ostream* os) {
    *os << c.name;
}

class TokenRefuses : public BurnOnTheBench, public ::testing::WithParamInterface<TokenFailure> {};

TEST_P(TokenRefuses, AttemptFailsIsRecordedAndTheNextPlacementBurns) {
    const TokenFailure& c = GetParam();
    std::vector<std::string> options = {"--serial", "4172033000099"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    TokenSimulator* token = bench.StartSimulator(0, options);
    ASSERT_NE(token, nullptr);
    ConnectTo(0);
    if (c.csvName) d.ui.SetText(IDC_CSV_NAME, Utf8ToUtf16(c.csvName));
    if (c.dropOn || c.swapTo) {
        // Read first, so that the token is lifted (or another answers) at that step of the burn,
        // not of the read.
        ASSERT_TRUE(token->Place());
        ASSERT_TRUE(SerialShown(u"4172033000099"));
        if (c.dropOn) {
            ASSERT_TRUE(token->DropOn(c.dropOn));
        }
        if (c.swapTo) {
            ASSERT_TRUE(token->Set("serial", c.swapTo));
        }
        Arm(kSeed);
    } else {
        Arm(kSeed);
        ASSERT_TRUE(token->Place());
    }
    ASSERT_TRUE(Attempts(1)) << "no hang";
    EXPECT_EQ(d.ui.messages().back(), Utf8ToUtf16(c.message));
    EXPECT_EQ(token->Counter("burn"), c.burnsReceived);
    EXPECT_EQ(token->Seed(), "none");
    EXPECT_EQ(Counters(), (Texts{u"1", u"0", u"1"}));
    EXPECT_EQ(Rows(0), (Texts{u"4172033000099", u"Operation failed"}));
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_TRUE(LogLines()[0].ends_with(u" 4172033000099 fail"));
    EXPECT_TRUE(CsvRows().empty());
    // Only a write that may have reached the token leaves its secret in the journal.
    EXPECT_EQ(std::filesystem::exists(PathFromText(kJournalFileName)), c.message == kBurnUncertain);
    EXPECT_EQ(d.state.m_bBurning.load(), 0);
    if (!c.dropOn) return;

    // The token was lifted mid-burn: once armed again, the next placement burns.
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.IsEmpty(); }));
    Arm(kSeed);
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(Attempts(2));
    EXPECT_EQ(token->Seed(), Utf16ToUtf8(kSeedHex));
    EXPECT_EQ(Counters(), (Texts{u"2", u"1", u"1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenRefuses,
    ::testing::Values(
        TokenFailure{"WrongCustomerKey",
                     {"--key", "000102030405060708090A0B0C0D0E0F"},
                     nullptr,
                     "CardVerify failed!",
                     0},
        // A refused write leaves the token's state unknown to the program: its entry stays.
        TokenFailure{"SealedToken", {"--sealed"}, nullptr, kBurnUncertain.c_str(), 1},
        TokenFailure{"LiftedAtSelect", {}, "select", "CardVerify failed!", 0},
        TokenFailure{"LiftedAtChallenge", {}, "challenge", "CardVerify failed!", 0},
        TokenFailure{"LiftedAtAuthentication", {}, "auth", "CardVerify failed!", 0},
        TokenFailure{"LiftedAtWriteSeed", {}, "burn", kBurnUncertain.c_str(), 0},
        // Swapped within a pause of the loop, or stacked: another token answers.
        TokenFailure{
            "SwappedAfterTheRead", {}, nullptr, "Token changed on the reader!", 0, "4172033000100"},
        TokenFailure{"CsvThatCannotBeOpened",
                     {},
                     nullptr,
                     "Can't open CSV file!",
                     0,
                     nullptr,
                     "missing/burns.csv"}));

// Connect to another reader while a burn is under way: the burn stays with the token it read,
// on the reader its pass connected to.
TEST_F(BurnOnTheBench, ConnectDuringABurnLeavesItOnItsOwnReader) {
    TokenSimulator* alpha = bench.StartSimulator(0, {"--serial", "4172031000001", "--placed"});
    TokenSimulator* beta = bench.StartSimulator(1, {"--serial", "4172031000002", "--placed"});
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    ConnectTo(0);
    ASSERT_TRUE(SerialShown(u"4172031000001"));
    // The burn, at its first look at the window, waits until Connect has asked its loop to stop.
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> held{false};
    d.ui.OnGetText([&](int id) {
        if (id != IDC_SEED || std::this_thread::get_id() == testThread || held.exchange(true))
            return;
        WaitFor([] { return g_watchState.load() == 2; }, 5s);
    });
    Arm(kSeed);
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    ConnectTo(1);
    ASSERT_TRUE(Attempts(1));
    d.ui.OnGetText(nullptr);

    EXPECT_EQ(alpha->Seed(), Utf16ToUtf8(kSeedHex));
    EXPECT_EQ(beta->Seed(), "none");
    EXPECT_EQ(beta->Counter("burn"), 0u);
    EXPECT_EQ(Rows(0), (Texts{u"4172031000001", u"Successful operation"}));
    const std::vector<CsvRow> rows = CsvRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "4172031000001");
}

TEST_F(BurnOnTheBench, SeedsFromASeedFileAndASeedLibraryReachTheTokenAndTheCsv) {
    TokenSimulator* token = bench.StartSimulator(0, {"--serial", "4172029000005"});
    ASSERT_NE(token, nullptr);
    ConnectTo(0);

    // A seed file: armed with a typed seed, the field then emptied, so the chosen file decides.
    WriteFile(u"seeds.txt", "4172029000004 GEZDGNBVGY3TQOJQ\r\n4172029000005 MFRGGZDFMZTWQ2LK\r\n");
    d.ui.NextFileDialogAnswer(TextFromPath(std::filesystem::absolute("seeds.txt")));
    OnSelectSeedsFile(d.dlg);
    Arm(kSeed);
    d.ui.SetText(IDC_SEED, u"");
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(Attempts(1));
    EXPECT_EQ(token->Seed(), "6162636465666768696A");
    ASSERT_TRUE(token->Lift());
    ASSERT_TRUE(WaitFor([&] { return d.state.m_strSerial.IsEmpty(); }));

    // The sample seed library, beside its master secret.
    ASSERT_TRUE(std::filesystem::copy_file(SAMPLE_SEED_LIBRARY, "tamrek_seedlib.so"));
    WriteFile(u"seed_master.key", "000102030405060708090a0b0c0d0e0f\n");
    d.ui.NextFileDialogAnswer(TextFromPath(std::filesystem::absolute("tamrek_seedlib.so")));
    OnSelectSeedsFile(d.dlg);
    Arm(kSeed);
    d.ui.SetText(IDC_SEED, u"");
    ASSERT_TRUE(token->Place());
    ASSERT_TRUE(Attempts(2));
    const std::string librarySeed = token->Seed();
    EXPECT_EQ(librarySeed.size(), 40u);
    EXPECT_NE(librarySeed, "6162636465666768696A");

    EXPECT_EQ(Counters(), (Texts{u"2", u"2", u"0"}));
    const std::vector<CsvRow> rows = CsvRows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 6u);
    ASSERT_EQ(rows[1].size(), 6u);
    EXPECT_EQ(rows[0][2], "MFRGGZDFMZTWQ2LK");
    EXPECT_EQ(HexOfBase32(rows[0][2]), "6162636465666768696A");
    EXPECT_EQ(HexOfBase32(rows[1][2]), librarySeed);
}

}  // namespace
