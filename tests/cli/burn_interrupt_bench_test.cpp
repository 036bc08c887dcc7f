// Ctrl-C in the middle of a run of the real program: the attempt under way finishes, and every
// token burnt is in every record and export, each file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "burn/burn_journal.h"
#include "cli/exit_codes.h"
#include "tests/cli/burn_line_fixture.h"
#include "tests/exports/reference_tools.h"

extern char** environ;

namespace {

// Starts the program in the working folder, its output into out.txt; -1 when it cannot start.
pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ONDREL_CLI_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Under the thread sanitizer the program ignores pcsc-lite's own memory, as the test
    // programs do (tests/support/tsan_suppressions.cpp); elsewhere the setting is not read.
    const std::string suppressions = std::filesystem::absolute("tsan.supp").string();
    std::ofstream("tsan.supp") << "called_from_lib:libpcsclite.so.1\n";
    std::vector<std::string> settings;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("TSAN_OPTIONS=", 0) != 0) settings.push_back(*variable);
    const char* tsanOptions = std::getenv("TSAN_OPTIONS");
    settings.push_back(std::string("TSAN_OPTIONS=") + (tsanOptions ? tsanOptions : "") +
                       (tsanOptions ? ":" : "") + "suppressions=" + suppressions);
    std::vector<char*> envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1 when the program has not ended within the time (it is killed then).
int ExitStatus(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    const pid_t pid =
        Start({"burn", "--reader", readers[0], "--reader", readers[1], "--random", "--count",
               "1000", "--csv", "box.csv", "--pskc", "box.pskc", "--graph-json", "box.json"});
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
