// tamrek-ondrel-cli burn in process: a box of tokens over two readers, the records and exports as
// the servers' importers read them, a token lifted mid-burn, and the window's refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "burn/burn_journal.h"
#include "burn/burn_records.h"
#include "cli/burn_command.h"
#include "cli/exit_codes.h"
#include "dialog/text.h"
#include "seeds/base32.h"
#include "tests/burn/run_tool.h"
#include "tests/cli/burn_line_fixture.h"
#include "tests/exports/reference_tools.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun Burn(
    std::vector<std::string> args,
    const std::function<bool()>& interrupted = [] { return false; }) {
    args.insert(args.begin(), "burn");
    std::ostringstream out, err;
    CliRun run;
    run.status =
        RunBurn(std::vector<std::string>(args.begin() + 1, args.end()), out, err, interrupted);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string HexOfBase32(const std::string& base32) {
    std::vector<uint8_t> bytes(base32.size() + 8);
    const int count = Base32Decode(base32.c_str(), bytes.data());
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < count; ++i) (hex += kDigits[bytes[i] >> 4]) += kDigits[bytes[i] & 15];
    return hex;
}

using BurnLine = BurnLineOnTheBench;

// Fifty tokens with --random over two readers in one run: each burnt once with a seed of its own,
// every record and export holding exactly the seed the token got.
TEST_F(BurnLine, FiftyRandomTokensOnTwoReadersReachEveryRecordAndExport) {
    WriteFile(u"pw.txt", "box of tokens\n");
    Feed(0, "41720310");
    Feed(1, "41720330");
    const CliRun run = Burn({"--reader", readers[0], "--reader", readers[1], "--random", "--count",
                             "50", "--csv", "box.csv", "--pskc", "box.pskc", "--password-file",
                             "pw.txt", "--graph-json", "box.json", "--upn", "ops@example.com"});
    StopFeeding();
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    EXPECT_NE(run.out.find("50 tokens burnt, 0 failed"), std::string::npos) << run.out;

    const auto burnt = Burnt();
    ASSERT_EQ(burnt.size(), 50u);
    // No token took a second burn, and both readers worked.
    EXPECT_EQ(BurnsOnReader(0) + BurnsOnReader(1), 50);
    EXPECT_GT(BurnsOnReader(0), 0);
    EXPECT_GT(BurnsOnReader(1), 0);

    // The CSV: a row per token with the seed it holds; no serial twice, no two seeds alike.
    const auto csv = Lines("box.csv");
    ASSERT_EQ(csv.size(), 51u);
    std::map<std::string, std::string> base32BySerial;
    std::set<std::string> seeds;
    for (size_t i = 1; i < csv.size(); ++i) {
        const auto fields = Fields(csv[i]);
        ASSERT_EQ(fields.size(), 6u) << csv[i];
        EXPECT_EQ(fields[0], "ops@example.com");
        ASSERT_TRUE(burnt.count(fields[1])) << csv[i];
        EXPECT_EQ(HexOfBase32(fields[2]), burnt.at(fields[1]).seed) << csv[i];
        base32BySerial[fields[1]] = fields[2];
        seeds.insert(fields[2]);
    }
    EXPECT_EQ(base32BySerial.size(), 50u);
    EXPECT_EQ(seeds.size(), 50u);
    EXPECT_EQ(Lines("TamrekOndrelLog.txt").size(), 50u);
    EXPECT_EQ(ReadFile(kJournalFileName), "<missing>");

    // The PSKC file with a password, as libpskc's schema and python-pskc read it; each code the
    // token showed is oathtool's for the exported secret at the token's clock.
    std::string validation;
    EXPECT_TRUE(PskcToolValidates("box.pskc", validation)) << validation;
    const ToolResult keys = PskcKeysByPython("box.pskc", "box of tokens");
    ASSERT_EQ(keys.status, 0) << keys.output;
    std::istringstream keyLines(keys.output);
    int keyCount = 0;
    for (std::string line; std::getline(keyLines, line); ++keyCount) {
        // serial|secret hex|interval|algorithm|digits|manufacturer|model
        std::vector<std::string> parts;
        std::stringstream stream(line);
        for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
        ASSERT_EQ(parts.size(), 7u) << line;
        ASSERT_TRUE(burnt.count(parts[0])) << line;
        const BurntToken& token = burnt.at(parts[0]);
        EXPECT_EQ(Upper(parts[1]), token.seed) << line;
        EXPECT_EQ(parts[2], "30");
        EXPECT_EQ(parts[3], "urn:ietf:params:xml:ns:keyprov:pskc:totp");
        EXPECT_EQ(parts[4], "6");
        EXPECT_EQ(parts[6], ModelForSerial(parts[0]));
        EXPECT_EQ(RunTool("oathtool", {"--totp", parts[1], "--now", "@" + token.clock}), token.code)
            << line;
    }
    EXPECT_EQ(keyCount, 50);

    // The Graph body, field by field, in the order the attempts ended: their report lines'.
    // (The CSV rows are written by the attempts themselves, which run side by side: two ending
    // at once may have their rows the other way round.)
    std::map<std::string, std::vector<std::string>> csvBySerial;
    for (size_t i = 1; i < csv.size(); ++i) csvBySerial[Fields(csv[i])[1]] = Fields(csv[i]);
    const ToolResult graph = GraphFieldsByPython("box.json");
    ASSERT_EQ(graph.status, 0) << graph.output;
    std::string expected = "@context=#$delta\n";
    std::istringstream reportLines(run.out);
    int reported = 0;
    for (std::string line; std::getline(reportLines, line);) {
        const size_t end = line.find("  Success");
        if (end == std::string::npos) continue;
        const size_t start = line.rfind("  ", end - 1) + 2;  // "time  reader  serial  Success"
        const std::string serial = line.substr(start, end - start);
        ASSERT_TRUE(csvBySerial.count(serial)) << line;
        const auto& fields = csvBySerial.at(serial);
        expected += "@contentId:str=" + std::to_string(++reported) + " serialNumber:str=" + serial +
                    " manufacturer:str=Tamrek model:str=" + fields[5] +
                    " secretKey:str=" + fields[2] +
                    " timeIntervalInSeconds:int=30 hashFunction:str=hmacsha1\n";
    }
    EXPECT_EQ(reported, 50);
    EXPECT_EQ(graph.output, expected);
}

// For scripts: a JSON object per attempt; the PSKC file in clear.
TEST_F(BurnLine, JsonLinesAndClearPskc) {
    Feed(0, "41720200");
    Feed(1, "41720210");
    const CliRun run = Burn({"--reader", readers[0], "--reader", readers[1], "--random", "--count",
                             "4", "--pskc", "clear.pskc", "--json", "--interval", "60"});
    StopFeeding();
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    const auto burnt = Burnt();
    ASSERT_EQ(burnt.size(), 4u);

    WriteFile(u"attempts.jsonl", run.out);
    const ToolResult parsed = RunShell(
        "/usr/bin/python3 -c \"import json,sys\n"
        "for l in open('attempts.jsonl'):\n"
        "    o = json.loads(l)\n"
        "    print(o['reader'], o['serial'], o['result'], o['message'] or '-', o['done'], "
        "o['failed'])\"");
    ASSERT_EQ(parsed.status, 0) << parsed.output << run.out;
    std::istringstream lines(parsed.output);
    int done = 0;
    for (std::string line; std::getline(lines, line);) {
        ++done;
        std::istringstream words(line);
        std::string serial, result, message, doneText, failed;
        // The reader's name has four words: "Ondrel Bench A 00 0x".
        std::string name;
        for (int w = 0; w < 5; ++w) {
            std::string word;
            words >> word;
            name += (w ? " " : "") + word;
        }
        words >> serial >> result >> message >> doneText >> failed;
        EXPECT_TRUE(name == readers[0] || name == readers[1]) << line;
        EXPECT_TRUE(burnt.count(serial)) << line;
        EXPECT_EQ(result, "success") << line;
        EXPECT_EQ(message, "-");
        EXPECT_EQ(doneText, std::to_string(done));
        EXPECT_EQ(failed, "0");
    }
    EXPECT_EQ(done, 4);

    std::string validation;
    EXPECT_TRUE(PskcToolValidates("clear.pskc", validation)) << validation;
    const ToolResult keys = PskcKeysByPython("clear.pskc");
    ASSERT_EQ(keys.status, 0) << keys.output;
    std::istringstream keyLines(keys.output);
    int count = 0;
    for (std::string line; std::getline(keyLines, line); ++count) {
        const std::string serial = line.substr(0, line.find('|'));
        ASSERT_TRUE(burnt.count(serial)) << line;
        EXPECT_EQ(Upper(line.substr(serial.size() + 1, 40)), burnt.at(serial).seed) << line;
        EXPECT_NE(line.find("|60|"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 4);
}

// With a seed file each token gets its own line's seed, and the exports hold exactly that seed.
TEST_F(BurnLine, SeedFileGivesEachTokenItsOwnSeed) {
    WriteFile(u"seeds.txt",
              "41720310000001 GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ\n"
              "41720330000002 MZXW6YTBOI\n");
    ASSERT_TRUE(tokens[0]->Set("serial", "41720310000001"));
    ASSERT_TRUE(tokens[1]->Set("serial", "41720330000002"));
    ASSERT_TRUE(tokens[0]->Place());
    ASSERT_TRUE(tokens[1]->Place());
    const CliRun run = Burn({"--reader", readers[0], "--reader", readers[1], "--seed-file",
                             "seeds.txt", "--count", "2", "--graph-json", "t.json"});
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    EXPECT_EQ(tokens[0]->Seed(), "3132333435363738393031323334353637383930");
    EXPECT_EQ(tokens[1]->Seed(), "666F6F626172");
    const ToolResult graph = GraphFieldsByPython("t.json");
    EXPECT_NE(graph.output.find("serialNumber:str=41720310000001 manufacturer:str=Tamrek "
                                "model:str=K710 secretKey:str=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ "),
              std::string::npos)
        << graph.output;
    EXPECT_NE(graph.output.find("serialNumber:str=41720330000002 manufacturer:str=Tamrek "
                                "model:str=K711 secretKey:str=MZXW6YTBOI "),
              std::string::npos)
        << graph.output;
}

// With a seed library the token gets the library's seed for its serial number, and the CSV row
// and the PSKC file hold that seed.
TEST_F(BurnLine, SeedLibraryGivesTheTokenItsSeedAndTheExportsHoldIt) {
    ASSERT_TRUE(std::filesystem::copy_file(SAMPLE_SEED_LIBRARY, "tamrek_seedlib.so"));
    WriteFile(u"seed_master.key", "000102030405060708090a0b0c0d0e0f\n");
    ASSERT_TRUE(tokens[0]->Set("serial", "41720310000077"));
    ASSERT_TRUE(tokens[0]->Place());
    const CliRun run = Burn({"--reader", readers[0], "--seed-library",
                             std::filesystem::absolute("tamrek_seedlib.so").string(), "--count",
                             "1", "--csv", "t.csv", "--pskc", "t.pskc"});
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    const std::string seed = tokens[0]->Seed();
    ASSERT_EQ(seed.size(), 40u);
    const auto csv = Lines("t.csv");
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(HexOfBase32(Fields(csv[1])[2]), seed);
    const ToolResult keys = PskcKeysByPython("t.pskc");
    EXPECT_EQ(Upper(keys.output.substr(0, 56)), "41720310000077|" + seed + "|") << keys.output;
}

// A token lifted while its burn is on the way fails that attempt, once; laid on again it is a new
// placement and takes its seed. Only the burn that took is in the records.
TEST_F(BurnLine, TokenLiftedMidBurnFailsOnceAndIsBurntWhenLaidOnAgain) {
    TokenSimulator& token = *tokens[0];
    ASSERT_TRUE(token.Set("serial", "41720310000042"));
    ASSERT_TRUE(token.DropOn("burn"));
    ASSERT_TRUE(token.Place());
    std::thread operatorHand([&] {
        // The drop lifts it; the operator lays it on again.
        while (token.Status()["placed"] == "1")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bench.WaitCard(0, false);
        token.DropOn("none");
        token.Place();
    });
    const CliRun run = Burn(
        {"--reader", readers[0], "--random", "--count", "1", "--csv", "t.csv", "--pskc", "t.pskc"});
    operatorHand.join();
    EXPECT_EQ(run.status, kExitSomeFailed) << run.err << run.out;
    // Why it failed is the burn procedure's to say (the write went out, so the token may hold
    // the seed): here only that the attempt failed, and the next one on the same token took.
    const size_t failed = run.out.find("41720310000042  fail: ");
    const size_t burnt = run.out.find("41720310000042  Success");
    EXPECT_NE(failed, std::string::npos) << run.out;
    EXPECT_NE(burnt, std::string::npos) << run.out;
    EXPECT_LT(failed, burnt) << run.out;
    EXPECT_NE(run.out.find("1 token burnt, 1 failed"), std::string::npos) << run.out;

    const auto log = Lines("TamrekOndrelLog.txt");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].substr(20), "41720310000042 fail");
    EXPECT_EQ(log[1].substr(20), "41720310000042 Success");
    const auto csv = Lines("t.csv");
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(HexOfBase32(Fields(csv[1])[2]), token.Seed());
    const ToolResult keys = PskcKeysByPython("t.pskc");
    EXPECT_EQ(Upper(keys.output),
              "41720310000042|" + token.Seed() +
                  "|30|URN:IETF:PARAMS:XML:NS:KEYPROV:PSKC:TOTP|6|TAMREK|K710\n");
}

// A serial number that could break a record is refused as the window refuses it: the token is
// not touched, nothing reaches the CSV file or the exports.
TEST_F(BurnLine, HostileSerialsAreRefusedWithoutTouchingTheToken) {
    ASSERT_TRUE(tokens[0]->Set("serial", "4172031,0000001"));
    ASSERT_TRUE(tokens[1]->Set("serial", "=HYPERLINK(1)"));
    ASSERT_TRUE(tokens[0]->Place());
    ASSERT_TRUE(tokens[1]->Place());
    const CliRun run = Burn({"--reader", readers[0], "--reader", readers[1], "--random", "--csv",
                             "t.csv", "--graph-json", "t.json"},
                            [] { return Lines("TamrekOndrelLog.txt").size() >= 2; });
    EXPECT_EQ(run.status, kExitSomeFailed) << run.err << run.out;
    EXPECT_NE(run.out.find("4172031,0000001  fail: Invalid serial number!\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("=HYPERLINK(1)  fail: Invalid serial number!\n"), std::string::npos)
        << run.out;
    for (TokenSimulator* token : tokens) {
        EXPECT_EQ(token->Counter("auth"), 0u);
        EXPECT_EQ(token->Counter("burn"), 0u);
    }
    EXPECT_EQ(ReadFile(u"t.csv"), "<missing>");
    const ToolResult graph = GraphFieldsByPython("t.json");
    EXPECT_EQ(graph.output, "@context=#$delta\n");
}

// Polls until the condition holds; false when it does not within the time.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Both readers hold a token whose burn command the simulator holds unanswered until released;
// the line runs on a thread of its own meanwhile.
class HeldBurns : public BurnLineOnTheBench {
  protected:
    const std::string serials[2] = {"41720310000501", "41720330000502"};

    void SetUp() override {
        BurnLineOnTheBench::SetUp();
        if (HasFatalFailure()) return;
        for (int reader = 0; reader < 2; ++reader) {
            ASSERT_TRUE(tokens[reader]->Set("serial", serials[reader]));
            ASSERT_TRUE(tokens[reader]->HoldOn("burn"));
            ASSERT_TRUE(tokens[reader]->Place());
        }
    }
    void TearDown() override {
        for (TokenSimulator* token : tokens)
            if (token) token->Release();
        if (line_.joinable()) line_.join();
        BurnLineOnTheBench::TearDown();
    }

    void StartLine(const std::vector<std::string>& args) {
        line_ = std::thread([this, args] { run_ = Burn(args); });
    }
    // Releases whatever the tokens hold (and holds nothing more); the run once it ended.
    CliRun EndLine() {
        for (TokenSimulator* token : tokens) token->Release();
        line_.join();
        return run_;
    }
    bool Held(int reader) { return tokens[reader]->Status()["held"] == "burn"; }
    bool Read(int reader) { return tokens[reader]->Counter("read") > 0; }

  private:
    std::thread line_;
    CliRun run_;
};

// With our token library, attempts on two readers overlap: the second reader's burn command
// arrives while the first reader's has not been answered.
TEST_F(HeldBurns, TokensOnTwoReadersAreBurntSideBySide) {
    StartLine({"--reader", readers[0], "--reader", readers[1], "--random", "--count", "2"});
    const bool bothUnderWay = Eventually([&] { return Held(0) && Held(1); });
    const CliRun run = EndLine();
    EXPECT_TRUE(bothUnderWay) << "the burns went one after the other";
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    EXPECT_NE(run.out.find("2 tokens burnt, 0 failed"), std::string::npos) << run.out;
    for (TokenSimulator* token : tokens) {
        EXPECT_EQ(token->Counter("burn"), 1u);
        EXPECT_NE(token->Seed(), "none");
    }
}

// A library that does not say it takes readers side by side, a vendor's above all, is called
// one call at a time: while the burn on one reader waits for its answer, nothing reaches the
// token on the other reader, whose burn comes once the first is answered.
TEST_F(HeldBurns, ALibraryThatDoesNotTakeReadersSideBySideIsCalledOneCallAtATime) {
    std::filesystem::create_directory("vendor");
    ASSERT_TRUE(std::filesystem::copy_file(ONDREL_CLI_PROGRAM, "vendor/tamrek-ondrel-cli"));
    ASSERT_TRUE(
        std::filesystem::copy_file(LIBRARY_WITHOUT_PARALLEL_READERS, "vendor/libBrasmid.so"));
    const pid_t pid = StartProgram(
        {"burn", "--reader", readers[0], "--reader", readers[1], "--random", "--count", "2"},
        std::filesystem::absolute("vendor/tamrek-ondrel-cli").string());
    ASSERT_GT(pid, 0);
    const bool started = Eventually([&] { return Held(0) || Held(1); });
    const int first = Held(0) ? 0 : 1;
    // Were the calls let through side by side, the other burn would come within this while.
    const bool bothUnderWay =
        started && Eventually([&] { return Held(1 - first); }, std::chrono::seconds(2));
    tokens[first]->Release();
    const bool secondCame = started && Eventually([&] { return Held(1 - first); });
    tokens[1 - first]->Release();
    const int status = ExitStatus(pid, std::chrono::seconds(20));
    ASSERT_TRUE(started) << ReadFile(u"out.txt");
    EXPECT_FALSE(bothUnderWay) << "the second burn came while the first waited for its answer";
    EXPECT_TRUE(secondCame);
    EXPECT_EQ(status, kExitDone) << ReadFile(u"out.txt");
    for (TokenSimulator* token : tokens) EXPECT_EQ(token->Counter("burn"), 1u);
}

// A count of one with two tokens laid on: the one whose turn did not come is never touched, and
// its serial number is in no record.
TEST_F(HeldBurns, ACountIsNeverExceededByTokensWaitingOnOtherReaders) {
    StartLine({"--reader", readers[0], "--reader", readers[1], "--random", "--count", "1", "--csv",
               "t.csv", "--pskc", "t.pskc"});
    // Both tokens were read, and one of them is being burnt.
    const bool started = Eventually([&] { return Read(0) && Read(1) && (Held(0) || Held(1)); });
    const CliRun run = EndLine();
    ASSERT_TRUE(started);
    ASSERT_EQ(run.status, kExitDone) << run.err << run.out;
    const int burnt = tokens[0]->Counter("burn") == 1 ? 0 : 1;
    const int other = 1 - burnt;
    EXPECT_EQ(tokens[burnt]->Counter("burn"), 1u);
    EXPECT_EQ(tokens[other]->Counter("auth"), 0u);
    EXPECT_EQ(tokens[other]->Counter("burn"), 0u);
    EXPECT_EQ(tokens[other]->Seed(), "none");
    EXPECT_NE(run.out.find("1 token burnt, 0 failed"), std::string::npos) << run.out;
    const std::string& unburnt = serials[other];
    EXPECT_EQ(run.out.find(unburnt), std::string::npos) << run.out;
    for (const char* file : {"TamrekOndrelLog.txt", "t.csv", "t.pskc"}) {
        EXPECT_NE(ReadFile(Utf8ToUtf16(file)).find(serials[burnt]), std::string::npos) << file;
        EXPECT_EQ(ReadFile(Utf8ToUtf16(file)).find(unburnt), std::string::npos) << file;
    }
}

// The token waiting for its turn is burnt when the attempt under way fails.
TEST_F(HeldBurns, ATokenWaitingForTheCountIsBurntWhenTheAttemptUnderWayFails) {
    StartLine({"--reader", readers[0], "--reader", readers[1], "--random", "--count", "1"});
    ASSERT_TRUE(Eventually([&] { return Read(0) && Read(1) && (Held(0) || Held(1)); }));
    const int first = Held(0) ? 0 : 1;
    const int waiting = 1 - first;
    // Lifted while its burn is held: the burn is never carried out, the attempt fails.
    ASSERT_TRUE(tokens[first]->Lift());
    const bool waitingBurnt = Eventually([&] { return Held(waiting); });
    const CliRun run = EndLine();
    EXPECT_TRUE(waitingBurnt);
    EXPECT_EQ(run.status, kExitSomeFailed) << run.err << run.out;
    EXPECT_NE(run.out.find(serials[first] + "  fail"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(serials[waiting] + "  Success"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 token burnt, 1 failed"), std::string::npos) << run.out;
    EXPECT_EQ(tokens[first]->Seed(), "none");
    EXPECT_NE(tokens[waiting]->Seed(), "none");
}

class BurnCommandLine : public InWorkingFolder {};

// Seeds the window refuses are refused before any token is touched, with the window's words.
TEST_F(BurnCommandLine, RefusesWhatTheWindowRefuses) {
    WriteFile(u"seeds.txt", "41720310000001 GEZDGNBVGY3TQOJQ\n41720310000002 GEZDGNBVGY3TQOJ1\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--seed", "ABCDEFGHIJKLMNO"}, kExitUsage, "burn: Seed too short\n"},
        {{"--seed", "AAAAAAAAAAAAAAAA"}, kExitUsage, "burn: Seed too short\n"},
        {{"--seed", "ABCDEFGHIJKLMNO1"}, kExitUsage, "burn: Seed is not valid base32\n"},
        {{"--seed", "ABCDEFGHIJKLMNOPB"}, kExitUsage, "burn: Seed is not valid base32\n"},
        {{"--seed", std::string(160, 'B')}, kExitUsage, "burn: Seed too long\n"},
        {{"--random", "--seed", "ABCDEFGHIJKLMNOP"},
         kExitUsage,
         "burn: needs one of --random, --seed, --seed-file and --seed-library\n"},
        {{"--random", "--interval", "45"}, kExitUsage, "burn: --interval takes 30 or 60\n"},
        {{"--random", "--count", "0"},
         kExitUsage,
         "burn: --count takes a number of tokens from 1 to 999999\n"},
        {{"--random", "--password-file", "pw"},
         kExitUsage,
         "burn: --password-file goes with --pskc only\n"},
        {{"--random", "--upn", "doe,jane@example.com"},
         kExitUsage,
         "burn: --upn takes a user principal name (user@domain) without commas, quotes or "
         "control characters\n"},
        {{"--seed-file", "seeds.txt"}, kExitFailed, "burn: Seed is not valid base32 (line 2)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--reader", "Nowhere 00 00"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Burn(args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
