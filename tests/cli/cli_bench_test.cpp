// The token commands of tamrek-ondrel-cli against simulated tokens on our pcscd, through the real
// token library: the main paths, their refusals, and the key file of the key dialog.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "burn/token_clock.h"
#include "cli/cli_command.h"
#include "cli/exit_codes.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "keys/program_folder.h"
#include "keys/sm4.h"
#include "tests/support/test_files.h"
#include "tests/support/token_bench.h"
#include "token/token_library.h"

namespace {

// Every token from TokenOnReader carries this serial, and the read output is checked against it.
const std::string kSerial = "2100000042";
const std::string kOtherKey = "00112233445566778899AABBCCDDEEFF";
// Uses the two-digit YYYY/MM/DD/hh/mm/ss form; a refusal case shows single-digit parts are
// rejected.
const std::string kFieldTime = "2031/05/06/07/08/09";
const int64_t kFieldSeconds = 1935817689;  // 2031-05-06 07:08:09 UTC

struct CliRun {
    int code;
    std::string out, err;
};

// Runs the command inside the test process through RunCli with string streams, so the exit code,
// standard output and error output can each be checked without a child process.
CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The clock text of a time in seconds since 1970, as the library writes it.
std::string ClockText(int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds(seconds)};
    // Splits the time into a whole day and the time of day: 86399 gives day 1970/01/01 and
    // 23:59:59.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{time - day};
    char text[64];
    // Each part is zero-padded to two digits, giving 19 characters such as "2031/05/06/07/08/09".
    std::snprintf(text, sizeof text, "%d/%02u/%02u/%02d/%02d/%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

// Handed to SetUtcClock, so set-time without --time reads kFieldSeconds as the current time.
std::chrono::sys_seconds FixedUtc() {
    return std::chrono::sys_seconds(std::chrono::seconds(kFieldSeconds));
}

class CliOnTheBench : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.StartDaemon()) << bench_.LastError();
        const std::vector<std::string> names = bench_.ReaderNames();
        // The first reader holds the test token; the second stays empty for the no-token refusals.
        ASSERT_EQ(names.size(), 2u);
        reader_ = names[0];
        emptyReader_ = names[1];
        // The key dialog's file lies in a folder of the test's own.
        ASSERT_TRUE(folder_.isValid());
        SetStorageKey();
        // The program folder is pointed at the test's folder, so the key file written by
        // SaveCustomerKey in KeyFile lands there.
        OverrideProgramFolder(folder_.path());
    }
    void TearDown() override {
        OverrideProgramFolder({});
        // Every command wipes the key and lets the library go when it ends.
        EXPECT_TRUE(g_customerKey.IsEmpty());
        EXPECT_EQ(g_tokenApi.CardVerify, nullptr);
    }

    // A token on the first reader: the factory's key (the system's default), unless one is given.
    TokenSimulator* TokenOnReader(std::vector<std::string> options = {}) {
        // The caller's options come first, then the serial and --placed, so every token here has
        // kSerial.
        options.insert(options.end(), {"--serial", kSerial, "--placed"});
        TokenSimulator* token = bench_.StartSimulator(0, options);
        // A simulator whose card the reader never reports also gives nullptr, so tests need only
        // one assertion.
        if (token == nullptr || !bench_.WaitCard(0, true)) return nullptr;
        return token;
    }
    // The key file that the key dialog writes for key.
    std::string KeyFile(const std::string& key) {
        // The key is converted to UTF-16 as the dialog holds it, and 1 is expected back.
        EXPECT_EQ(SaveCustomerKey(Utf8ToUtf16(key)), 1);
        g_customerKey.Set({});  // the dialog would make it the working key; no command left it
        return Utf16ToUtf8(folder_.filePath(u"KestruneCfg.ini"));
    }

    TokenBench bench_;
    TempFolder folder_;
    std::string reader_, emptyReader_;
};

TEST_F(CliOnTheBench, ReadersListsTheAttachedReadersAndNoneIsAnError) {
    CliRun run = Cli({"readers"});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    EXPECT_EQ(run.out, reader_ + "\n" + emptyReader_ + "\n");

    // With the daemon stopped, listing and a read on a named reader both report no reader and
    // write nothing to standard output.
    bench_.StopDaemon();
    run = Cli({"readers"});
    EXPECT_EQ(run.code, kExitNoReader);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no reader is attached"), std::string::npos) << run.err;
    run = Cli({"read", "--reader", reader_});
    EXPECT_EQ(run.code, kExitNoReader);
    EXPECT_NE(run.err.find(reader_), std::string::npos) << run.err;
}

TEST_F(CliOnTheBench, ReadShowsTheSerialAndClockOfTheTokenThere) {
    TokenSimulator* token = TokenOnReader({"--offset", "-86400"});
    ASSERT_NE(token, nullptr) << bench_.LastError();
    // The clock is taken before the read, so the shown value is that one or one second later.
    const int64_t clock = token->Clock();
    const CliRun run = Cli({"read", "--reader", reader_});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    // The clock read may have ticked on by a second.
    const std::string shown = run.out.substr(run.out.find("clock:  ") + 8, 19);
    EXPECT_TRUE(shown == ClockText(clock) || shown == ClockText(clock + 1)) << run.out;
    EXPECT_EQ(run.out, "serial: " + kSerial + "\nclock:  " + shown + " (UTC)\n");
    EXPECT_EQ(token->Counter("auth"), 0u);  // a read needs no key
}

TEST_F(CliOnTheBench, RefusalsLeaveTheTokenAsItWas) {
    TokenSimulator* token = TokenOnReader();
    ASSERT_NE(token, nullptr) << bench_.LastError();
    // The token clock's offset from host time is checked at the end within 2 seconds, to show no
    // refused command moved it.
    const int64_t offset = token->Clock() - std::time(nullptr);
    const std::string otherKeyFile = KeyFile(kOtherKey);
    // none.ini is never written, so that case gets a missing key file.
    const std::string noKeyFile = Utf16ToUtf8(folder_.filePath(u"none.ini"));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> said;  // in the error output
    };
    // Each case gives arguments, exit code and pieces the error output must hold; standard output
    // must stay empty. 2031/02/29 is refused as a usage error because 2031 is not a leap year.
    const Case cases[] = {
        {{"read"}, kExitUsage, {"needs --reader"}},
        {{"read", "--reader", "Nope 00 00"},
         kExitNoReader,
         {"'Nope 00 00'", reader_, emptyReader_}},
        {{"set-time", "--reader", "Nope"}, kExitNoReader, {"'Nope'", reader_, emptyReader_}},
        {{"read", "--reader", emptyReader_}, kExitNoToken, {"no token", emptyReader_}},
        {{"set-time", "--reader", emptyReader_}, kExitNoToken, {"no token", emptyReader_}},
        {{"seal", "--reader", emptyReader_, "--confirm"}, kExitNoToken, {"no token"}},
        {{"set-time", "--reader", reader_, "--time", "2031/5/6/7/8/9"}, kExitUsage, {"YYYY/MM/DD"}},
        {{"set-time", "--reader", reader_, "--time", "2031/02/29/00/00/00"},
         kExitUsage,
         {"--time"}},
        // A real date that our token library refuses (its tokens count to 2099).
        {{"set-time", "--reader", reader_, "--time", "2100/01/01/00/00/00"},
         kExitTokenFailed,
         {"refused the time 2100/01/01/00/00/00"}},
        {{"set-time", "--reader", reader_, "--key-file", noKeyFile}, kExitKeyFile, {noKeyFile}},
        {{"set-time", "--reader", reader_, "--key-file", otherKeyFile},
         kExitKeyRefused,
         {"CardVerify failed", "clock is unchanged"}},
        {{"seal", "--reader", reader_}, kExitUsage, {"cannot\nbe undone", "--confirm", reader_}},
        {{"seal", "--reader", reader_, "--confirm=yes"}, kExitUsage, {"takes no value"}},
        {{"seal", "--reader", reader_, "--confirm", "--key-file", otherKeyFile},
         kExitKeyRefused,
         {"CardVerify failed", "not sealed"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        // The joined arguments label any failure with the case it came from.
        SCOPED_TRACE(line);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& said : c.said)
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
    // The two runs with the other key's file, and the verify before the time that the library
    // refused without sending it.
    EXPECT_EQ(token->Counter("auth"), 3u);
    // Zero set-time and seal commands reaching the token show each refusal stopped before changing
    // it.
    EXPECT_EQ(token->Counter("settime"), 0u);
    EXPECT_EQ(token->Counter("seal"), 0u);
    EXPECT_FALSE(token->Sealed());
    EXPECT_NEAR(double(token->Clock() - std::time(nullptr)), double(offset), 2);
}

TEST_F(CliOnTheBench, SetTimeSetsTheClockThatReadShowsAfterwards) {
    TokenSimulator* token = TokenOnReader();
    ASSERT_NE(token, nullptr) << bench_.LastError();
    CliRun run = Cli({"set-time", "--reader", reader_, "--time", kFieldTime});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    EXPECT_EQ(run.out, "set-time: the clock of the token on '" + reader_ + "' is set to " +
                           kFieldTime + " UTC\n");
    EXPECT_GE(token->Clock(), kFieldSeconds);
    // The token clock runs on after the set, so a 5-second window is allowed.
    EXPECT_LT(token->Clock(), kFieldSeconds + 5);
    run = Cli({"read", "--reader", reader_});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    // Seconds are left out of the match because the clock may have ticked over.
    EXPECT_NE(run.out.find("clock:  2031/05/06/07/08/"), std::string::npos) << run.out;
}

TEST_F(CliOnTheBench, SetTimeWithoutATimeTakesTheClockOfTheWindowsTimeField) {
    TokenSimulator* token = TokenOnReader();
    ASSERT_NE(token, nullptr) << bench_.LastError();
    SetUtcClock(&FixedUtc);
    const CliRun run = Cli({"set-time", "--reader", reader_});
    // The clock hook is removed before any ASSERT, so a failing check cannot leave it in place for
    // later tests.
    SetUtcClock(nullptr);
    ASSERT_EQ(run.code, kExitDone) << run.err;
    EXPECT_NE(run.out.find(kFieldTime), std::string::npos) << run.out;
    EXPECT_GE(token->Clock(), kFieldSeconds);
    EXPECT_LT(token->Clock(), kFieldSeconds + 5);
}

TEST_F(CliOnTheBench, KeyFileOfTheKeyDialogOpensATokenOfThatKeyForSetTimeAndSeal) {
    TokenSimulator* token = TokenOnReader({"--key", kOtherKey});
    ASSERT_NE(token, nullptr) << bench_.LastError();
    const std::string keyFile = KeyFile(kOtherKey);

    // The token holds kOtherKey, so verifying with the default key fails and seal is refused
    // before anything changes.
    CliRun run = Cli({"seal", "--reader", reader_, "--confirm"});  // the default key
    EXPECT_EQ(run.code, kExitKeyRefused) << run.err;
    EXPECT_FALSE(token->Sealed());

    run = Cli({"set-time", "--reader", reader_, "--time", kFieldTime, "--key-file", keyFile});
    EXPECT_EQ(run.code, kExitDone) << run.err;
    EXPECT_GE(token->Clock(), kFieldSeconds);
    run = Cli({"seal", "--reader", reader_, "--confirm", "--key-file", keyFile});
    EXPECT_EQ(run.code, kExitDone) << run.err;
    EXPECT_EQ(run.out, "seal: the token on '" + reader_ + "' is sealed\n");
    EXPECT_TRUE(token->Sealed());
    // A count of exactly 1 shows the refused first seal never reached the token.
    EXPECT_EQ(token->Counter("seal"), 1u);
}

TEST_F(CliOnTheBench, ProgramLoadsTheTokenLibraryFromItsOwnFolderAndExitsWithTheCommandsCode) {
    ASSERT_NE(TokenOnReader(), nullptr) << bench_.LastError();
    const std::string output = Utf16ToUtf8(folder_.filePath(u"output.txt"));
    const auto run = [&](const std::string& program, const std::string& arguments) {
        // Single quotes let the shell take paths with spaces; error output is merged into
        // output.txt.
        const std::string command = "'" + program + "' " + arguments + " >'" + output + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status; a child ended by a signal gives -1 here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The program and our token library lie in the test program's folder.
    const std::string built = TokenBench::ProgramFolder() + "/tamrek-ondrel-cli";
    EXPECT_EQ(run(built, "read --reader '" + reader_ + "'"), kExitDone);
    // 19 characters cover "serial: " (8), the 10-digit serial and the newline.
    EXPECT_EQ(ReadFileBytes(output).substr(0, 19), "serial: " + kSerial + "\n");
    EXPECT_EQ(run(built, "read --reader '" + emptyReader_ + "'"), kExitNoToken);

    // A copy elsewhere finds no library; beside one that lacks CardSeal it refuses to seal.
    const std::filesystem::path alone = folder_.fsPath() / "tamrek-ondrel-cli";
    // The copy sits in the test's folder with no library beside it, so loading fails.
    std::filesystem::copy_file(built, alone);
    EXPECT_EQ(run(alone, "read --reader '" + reader_ + "'"), kExitNoLibrary);
    EXPECT_NE(ReadFileBytes(output).find("cannot load the token library libBrasmid.so"),
              std::string::npos)
        << ReadFileBytes(output);
    // A library without CardSeal is placed under the name the program loads, and the seal then
    // ends with the same no-library code.
    std::filesystem::copy_file(NO_SEAL_LIBRARY, folder_.fsPath() / "libBrasmid.so");
    EXPECT_EQ(run(alone, "seal --confirm --reader '" + reader_ + "'"), kExitNoLibrary);
    EXPECT_NE(ReadFileBytes(output).find("no CardSeal"), std::string::npos)
        << ReadFileBytes(output);
}

}  // namespace
