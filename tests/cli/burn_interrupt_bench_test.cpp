// Ctrl-C in the middle of a run of the real program: the attempt under way finishes, and every
// token burnt is in every record and export, each file whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "burn/burn_journal.h"
#include "cli/exit_codes.h"
#include "tests/cli/burn_line_fixture.h"
#include "tests/exports/reference_tools.h"

namespace {

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

using BurnLineInterrupted = BurnLineOnTheBench;

TEST_F(BurnLineInterrupted, CtrlCEndsAfterTheAttemptUnderWayWithEveryRecordOnDisk) {
    Feed(0, "41720310");
    Feed(1, "41720330");
    const pid_t pid = StartProgram({"burn", "--reader", readers[0], "--reader", readers[1],
                                    "--random", "--count", "1000", "--csv", "box.csv", "--pskc",
                                    "box.pskc", "--graph-json", "box.json"});
    ASSERT_GT(pid, 0);
    // Interrupted while tokens keep coming, once a few are burnt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (BurnsOnReader(0) + BurnsOnReader(1) < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const int status = ExitStatus(pid, std::chrono::seconds(20));
    StopFeeding();
    const std::string out = ReadFile(u"out.txt");
    EXPECT_EQ(status, kExitInterrupted) << out;

    // Every burn the tokens took is in the log, the CSV file and both exports, and nothing else.
    const int burns = BurnsOnReader(0) + BurnsOnReader(1);
    EXPECT_GE(burns, 5);
    EXPECT_EQ(Count(out, "  Success\n"), burns) << out;
    EXPECT_NE(out.find(std::to_string(burns) + " tokens burnt, 0 failed\n"), std::string::npos)
        << out;
    EXPECT_EQ(Lines("TamrekOndrelLog.txt").size(), size_t(burns));
    EXPECT_EQ(Lines("box.csv").size(), size_t(burns) + 1);
    EXPECT_EQ(ReadFile(kJournalFileName), "<missing>");
    std::string validation;
    EXPECT_TRUE(PskcToolValidates("box.pskc", validation)) << validation;
    const ToolResult keys = PskcKeysByPython("box.pskc");
    EXPECT_EQ(Count(keys.output, "\n"), burns) << keys.output;
    for (const auto& [serial, token] : Burnt())
        EXPECT_NE(keys.output.find(serial), std::string::npos);
    const ToolResult graph = GraphFieldsByPython("box.json");
    EXPECT_EQ(graph.status, 0);
    EXPECT_EQ(Count(graph.output, "hashFunction:str=hmacsha1\n"), burns);
}

}  // namespace
