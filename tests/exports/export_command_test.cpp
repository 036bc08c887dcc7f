// tamrek-ondrel-cli export, end to end on a CSV file written by the window's own CSV writer.
#include <gtest/gtest.h>

#include <sstream>

#include "burn/csv_file.h"
#include "cli/cli_command.h"
#include "cli/exit_codes.h"
#include "dialog/text.h"
#include "tests/exports/reference_tools.h"
#include "tests/exports/temp_folder.h"

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

// RunCli runs in the process and writes to string streams, so exit code, output and errors can be
// compared directly.
CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

class ExportCommand : public ::testing::Test {
  protected:
    // AppendCsvRow is given only a serial and a seed; the manufacturer, model and interval that
    // the exports show come from what that writer puts in each row.
    void SetUp() override {
        csv_ = folder_ / "burnt.csv";
        // The RFC 6238 seed, and "abcdefghij".
        const std::u16string name = Utf8ToUtf16(csv_);
        ASSERT_TRUE(AppendCsvRow(name, "4172021000001", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
        ASSERT_TRUE(AppendCsvRow(name, "4172033000002", "MFRGGZDFMZTWQ2LK"));
        // Only the first line is the password: the CR LF is cut and the non-ASCII letter is kept
        // as UTF-8, which the check at 758 relies on.
        WriteWhole(folder_ / "password.txt", "pass wörd\r\nnot this line\r\n");
    }

    TempFolder folder_;
    std::string csv_;
};

TEST_F(ExportCommand, WritesPskcWithAPasswordAndGraphJson) {
    const std::string pskc = folder_ / "tokens.pskc";
    CliRun run = Cli(
        {"export", "--from", csv_, "--pskc", pskc, "--password-file", folder_ / "password.txt"});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    EXPECT_EQ(run.out, "export: 2 tokens written to " + pskc + "\n");
    std::string output;
    EXPECT_TRUE(PskcToolValidates(pskc, output)) << output;
    const ToolResult keys = PskcKeysByPython(pskc, "pass wörd");
    // Each line is serial | secret in hex | interval | algorithm | digits | manufacturer | model,
    // read back out of the PSKC file with the same password.
    EXPECT_EQ(keys.output,
              "4172021000001|3132333435363738393031323334353637383930|30|"
              "urn:ietf:params:xml:ns:keyprov:pskc:totp|6|Tamrek|Pebble3\n"
              "4172033000002|6162636465666768696a|30|"
              "urn:ietf:params:xml:ns:keyprov:pskc:totp|6|Tamrek|K711\n");

    const std::string json = folder_ / "tokens.json";
    // The "--option=value" form is accepted too, and the graph JSON export needs no password.
    run = Cli({"export", "--from=" + csv_, "--graph-json=" + json});
    ASSERT_EQ(run.code, kExitDone) << run.err;
    const ToolResult fields = GraphFieldsByPython(json);
    // contentId counts from 1 in row order, and secretKey keeps the base32 text of the CSV.
    EXPECT_EQ(fields.output,
              "@context=#$delta\n"
              "@contentId:str=1 serialNumber:str=4172021000001 manufacturer:str=Tamrek "
              "model:str=Pebble3 secretKey:str=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ "
              "timeIntervalInSeconds:int=30 hashFunction:str=hmacsha1\n"
              "@contentId:str=2 serialNumber:str=4172033000002 manufacturer:str=Tamrek "
              "model:str=K711 secretKey:str=MFRGGZDFMZTWQ2LK timeIntervalInSeconds:int=30 "
              "hashFunction:str=hmacsha1\n");
}

TEST_F(ExportCommand, WrongCommandLinesAreUsageErrors) {
    const std::string out = folder_ / "out";
    // Cases: no arguments, an unknown command, a missing source or output, both outputs, a
    // password with graph JSON, an option with no value or an empty value, a repeated --from, an
    // unknown option and a stray argument.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"export"},
        {"export", "--from", csv_},
        {"export", "--pskc", out},
        {"export", "--from", csv_, "--pskc", out, "--graph-json", out + ".json"},
        {"export", "--from", csv_, "--graph-json", out, "--password-file", "p"},
        {"export", "--from", csv_, "--pskc"},
        {"export", "--from", csv_, "--pskc", ""},
        {"export", "--from", csv_, "--from", csv_, "--pskc", out},
        {"export", "--from", csv_, "--pskc", out, "--colour", "red"},
        {"export", "--from", csv_, "--pskc", out, "stray"},
    };
    for (const auto& args : cases) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty());
    }
    // No usage error may create either output file.
    EXPECT_EQ(ReadWhole(out), "<missing>");
    EXPECT_EQ(ReadWhole(out + ".json"), "<missing>");
}

TEST_F(ExportCommand, HelpListsCommandsAndExitCodes) {
    // Both the top-level help and the export help give the same text and end with kExitDone.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"export", "--help"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, kExitDone);
        EXPECT_NE(run.out.find("export --from CSV"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Exit codes: 0 done; 1"), std::string::npos) << run.out;
    }
}

// Nothing is written unless every input is good, and an earlier export is never overwritten.
TEST_F(ExportCommand, FailedInputsAndOutputsExitWithOne) {
    const std::string out = folder_ / "out.pskc";
    WriteWhole(folder_ / "empty-password.txt", "\r\nsecond line\r\n");
    WriteWhole(folder_ / "bad.csv", ReadWhole(csv_) + "user@example.com,1,,30,Tamrek,K710\r\n");
    WriteWhole(folder_ / "earlier.pskc", "earlier export");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"export", "--from", folder_ / "missing.csv", "--pskc", out}, "missing.csv"},
        {{"export", "--from", folder_ / "bad.csv", "--graph-json", out}, "bad.csv, line 4:"},
        {{"export", "--from", csv_, "--pskc", out, "--password-file", folder_ / "none.txt"},
         "none.txt"},
        {{"export", "--from", csv_, "--pskc", out, "--password-file",
          folder_ / "empty-password.txt"},
         "no password"},
        {{"export", "--from", csv_, "--pskc", folder_ / "earlier.pskc"}, "earlier.pskc"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.code, kExitFailed) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // No failing case may create the output, and the earlier export keeps its content.
    EXPECT_EQ(ReadWhole(out), "<missing>");
    EXPECT_EQ(ReadWhole(folder_ / "earlier.pskc"), "earlier export");
}

}  // namespace
