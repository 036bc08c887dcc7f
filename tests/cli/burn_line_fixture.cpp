/*
 * Runs burn-line tests on a bench of two readers. SetUp starts the daemon and one simulator per
 * reader. Feed starts a thread per reader that keeps laying tokens with fresh serials and records
 * each one that took a burn into a map guarded by a mutex. StopFeeding, also run from TearDown,
 * raises a shared flag and joins those threads. Helpers read the working folder's files line by
 * line, split CSV rows, spawn the command-line program with its output in out.txt, and wait for it
 * with a time limit.
 */
#include "tests/cli/burn_line_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

void BurnLineOnTheBench::SetUp() {
    InWorkingFolder::SetUp();
    // The daemon must be up before reader names or simulators can be asked for, and ASSERT ends
    // SetUp at once on failure.
    ASSERT_TRUE(bench.StartDaemon({"Ondrel Bench A"})) << bench.LastError();
    readers = bench.ReaderNames();
    // tokens has two slots, so exactly two readers are required; the loop below fills index 0 and
    // 1.
    ASSERT_EQ(readers.size(), 2u);
    for (int reader = 0; reader < 2; ++reader) {
        tokens[reader] = bench.StartSimulator(reader);
        ASSERT_NE(tokens[reader], nullptr) << bench.LastError();
    }
}

void BurnLineOnTheBench::TearDown() {
    // Feeders are joined before the base class tears down, because they read the log file and use
    // the simulators until they see the stop flag.
    StopFeeding();
    InWorkingFolder::TearDown();
}

bool BurnLineOnTheBench::Logged(const std::string& serial) {
    // The serial must stand between spaces, so serial A100001 does not match a line holding
    // A1000011; a missing log gives no lines and so false.
    for (const std::string& line : Lines("TamrekOndrelLog.txt"))
        if (line.find(" " + serial + " ") != std::string::npos) return true;
    return false;
}

void BurnLineOnTheBench::Feed(int reader, const std::string& prefix) {
    feeders_.emplace_back([this, reader, prefix] {
        TokenSimulator& token = *tokens[reader];
        for (int n = 1; !stopFeeding_.load(); ++n) {
            // Serials count up from prefix + "100001": prefix "A" gives A100001, A100002 and so
            // on, six digits until n reaches 900000.
            const std::string serial = prefix + std::to_string(100000 + n);
            // The count before placing lets the wait below tell this token's burn from earlier
            // burns on the same simulator.
            const uint64_t burnsBefore = token.Counter("burn");
            // Any failure to set up or place the token ends this feeder thread quietly, while the
            // other reader's feeder keeps going.
            if (!token.Set("serial", serial) || !token.Set("seed", "none") || !token.Place())
                return;
            // Lifted once it took its burn, as an operator would once the line says so.
            while (!stopFeeding_.load() && token.Counter("burn") == burnsBefore)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The wait above also ends on the stop flag, so a token is recorded only if the
            // counter really moved.
            if (token.Counter("burn") != burnsBefore) {
                auto status = token.Status();
                {
                    std::lock_guard<std::mutex> lock(burntLock_);
                    // The status is read right after the burn, so seed, clock and code come from
                    // one moment; the lock keeps Burnt from copying the map halfway through an
                    // insert.
                    burnt_[serial] = {status["seed"], status["clock"], status["code"]};
                }
                // The token's answer may still be on its way: lifted once the attempt's log
                // line is written.
                while (!stopFeeding_.load() && !Logged(serial))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            token.Lift();
            // The next token is laid on only after WaitCard for this reader with false has
            // returned.
            bench.WaitCard(reader, false);
        }
    });
}

void BurnLineOnTheBench::StopFeeding() {
    // The flag goes up first so each feeder's 5 ms wait loops end and the joins below do not hang.
    stopFeeding_.store(true);
    for (std::thread& feeder : feeders_) feeder.join();
    // With the vector cleared, a second StopFeeding, as TearDown makes after a test stopped
    // feeding itself, has nothing left to join.
    feeders_.clear();
}

std::map<std::string, BurntToken> BurnLineOnTheBench::Burnt() {
    std::lock_guard<std::mutex> lock(burntLock_);
    // Returns a copy taken under the lock, so a test can look at it while feeders keep adding.
    return burnt_;
}

int BurnLineOnTheBench::BurnsOnReader(int reader) {
    return int(tokens[reader]->Counter("burn"));
}

std::vector<std::string> BurnLineOnTheBench::Lines(const std::string& name) {
    // Binary mode keeps any '\r' so it can be stripped below for CRLF files; a file that cannot be
    // opened yields an empty vector.
    std::ifstream file(name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> BurnLineOnTheBench::Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::stringstream stream(row);
    // Splits on every comma with no quoting: "a,,b" gives three fields with an empty middle one,
    // but "a," gives only "a" because getline fails on the empty tail.
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    return fields;
}

pid_t BurnLineOnTheBench::StartProgram(const std::vector<std::string>& args,
                                       const std::string& path) {
    std::vector<char*> argv;
    std::string program = path;
    // argv points into program and copies, which both live until posix_spawn returns; argv[0] is
    // the program path itself.
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard output goes to out.txt, truncated on each start, and standard error is duplicated
    // onto it, so both land in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Under the thread sanitizer the program ignores pcsc-lite's own memory, as the test
    // programs do (tests/support/tsan_suppressions.cpp); elsewhere the setting is not read.
    const std::string suppressions = std::filesystem::absolute("tsan.supp").string();
    // The suppressions file is written into the working folder on every start, before the child
    // can read it.
    std::ofstream("tsan.supp") << "called_from_lib:libpcsclite.so.1\n";
    std::vector<std::string> settings;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("TSAN_OPTIONS=", 0) != 0) settings.push_back(*variable);
    const char* tsanOptions = std::getenv("TSAN_OPTIONS");
    // Existing options are kept and the suppressions joined after a colon, so "halt_on_error=1"
    // becomes "halt_on_error=1:suppressions=<absolute path>"; with none set only the suppressions
    // part remains.
    settings.push_back(std::string("TSAN_OPTIONS=") + (tsanOptions ? tsanOptions : "") +
                       (tsanOptions ? ":" : "") + "suppressions=" + suppressions);
    std::vector<char*> envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // Any non-zero result from posix_spawn turns into the -1 the header promises.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int BurnLineOnTheBench::ExitStatus(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 10 ms until
    // the limit.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // The killed child is reaped before returning -1, so no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal also gives -1, the same as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
