// tamrek-ondrel-cli burn on the token bench: our pcscd with two virtual readers, a simulated token
// per reader that a feeder lays on again and again under new serial numbers, as an operator works
// through a box of tokens.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/burn/working_folder.h"
#include "tests/support/token_bench.h"

// A token as the simulator held it right after its burn: seed (hex), clock and code of one instant.
struct BurntToken {
    std::string seed;
    std::string clock;
    std::string code;
};

class BurnLineOnTheBench : public InWorkingFolder {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Lays tokens on the reader one after the other, serial numbers prefix + a running number,
    // each lifted once it took a burn and the attempt is logged, until StopFeeding.
    void Feed(int reader, const std::string& prefix);
    void StopFeeding();
    // Every token that took a burn, by serial number, and how many burns each reader's token took.
    std::map<std::string, BurntToken> Burnt();
    int BurnsOnReader(int reader);

    // The lines of a file of the working folder, without line ends; empty when there is none.
    static std::vector<std::string> Lines(const std::string& name);
    // Whether the log file has the attempt of the token with this serial number.
    static bool Logged(const std::string& serial);
    // A CSV row's fields.
    static std::vector<std::string> Fields(const std::string& row);
    // Starts the program (tamrek-ondrel-cli as built, or a copy) in the working folder, its output
    // into out.txt; -1 when it cannot start.
    static pid_t StartProgram(const std::vector<std::string>& args,
                              const std::string& program = ONDREL_CLI_PROGRAM);
    // The exit status, or -1 when the program has not ended within the time (it is killed then).
    static int ExitStatus(pid_t pid, std::chrono::seconds limit);

    TokenBench bench;
    std::vector<std::string> readers;
    TokenSimulator* tokens[2] = {};

  private:
    std::atomic<bool> stopFeeding_{false};
    std::vector<std::thread> feeders_;
    std::mutex burntLock_;
    std::map<std::string, BurntToken> burnt_;
};
