/*
 * Measures tamrek-ondrel-cli burning tokens on two readers at once, against the bare placement
 * cycle as its floor. Feed drives one reader: it sets a new serial, places the token, waits for
 * the daemon, calls held, lifts the token and waits again. MeasureProductionLine runs two feeders
 * in parallel twice. The first time held does nothing, which gives the floor. The second time held
 * polls the program's log file for the serial and records the ms from present to logged, with both
 * threads writing the figures under one lock.
 */
#include "tests/benchmark/line_measures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/benchmark/child_process.h"
#include "tests/benchmark/measures.h"
#include "tests/support/token_bench.h"

namespace {

using namespace std::chrono_literals;

// Whether the log file in folder has the attempt of this serial number, and whether it succeeded.
bool Logged(const std::string& folder, const std::string& serial, bool& success) {
    // Rereads the whole file on each call. The first line holding the serial between blanks
    // decides; a missing file gives false.
    std::ifstream log(folder + "/TamrekOndrelLog.txt", std::ios::binary);
    for (std::string line; std::getline(log, line);) {
        if (line.find(" " + serial + " ") == std::string::npos) continue;
        success = line.find(" Success") != std::string::npos;
        return true;
    }
    return false;
}

// Lays `count` tokens on one reader in turn; `held` runs once the daemon reports each present
// and returns before it is lifted. The tokens per minute of the whole cycle.
void Feed(TokenBench& bench, TokenSimulator& token, int reader, int count,
          const std::function<void(const std::string&, long long)>& held) {
    for (int n = 0; n < count; ++n) {
        // Each reader has its own prefix, and n counts up from 200000, so every placement in a run
        // has its own serial.
        const std::string serial =
            (reader == 0 ? "41720310" : "41720330") + std::to_string(200000 + n);
        // Any failed step ends this feeder early, with fewer than count tokens.
        if (!token.Set("serial", serial) || !token.Place()) return;
        if (!bench.WaitCard(reader, true)) return;
        held(serial, MonotonicNs());
        if (!token.Lift() || !bench.WaitCard(reader, false)) return;
    }
}

double PerMinute(int tokens, long long startNs) {
    // For example, 50 tokens in 75 s give 40 per minute; it gives -1 when no time passed.
    const double minutes = double(MonotonicNs() - startNs) / 60e9;
    return minutes > 0 ? tokens / minutes : -1;
}

}  // namespace

LineFigures MeasureProductionLine(TokenBench& bench, TokenSimulator* const tokens[2],
                                  const std::string& program, const std::string& folder,
                                  int tokensPerReader, int answerDelayMs) {
    LineFigures figures;
    const std::vector<std::string> readers = bench.ReaderNames();
    // The rates stay at -1 when a token is missing or there are fewer than two readers.
    if (!tokens[0] || !tokens[1] || readers.size() < 2) return figures;
    // Both readers start empty, so each feeder's first placement is reported as new.
    tokens[0]->Lift();
    tokens[1]->Lift();
    bench.WaitCard(0, false);
    bench.WaitCard(1, false);

    // The floor: the same cycle on both readers, each token lifted as soon as it is reported.
    long long start = MonotonicNs();
    {
        std::thread other([&] { Feed(bench, *tokens[1], 1, tokensPerReader, [](auto&, auto) {}); });
        Feed(bench, *tokens[0], 0, tokensPerReader, [](auto&, auto) {});
        other.join();
    }
    figures.floorPerMinute = PerMinute(2 * tokensPerReader, start);

    std::filesystem::create_directories(folder);
    auto line = ChildProcess::Start(
        {program, "burn", "--reader", readers[0], "--reader", readers[1], "--random", "--count",
         std::to_string(2 * tokensPerReader), "--csv", "line.csv"},
        folder);
    if (!line) return figures;
    for (int reader = 0; reader < 2; ++reader)
        tokens[reader]->Command("delay " + std::to_string(answerDelayMs));
    std::this_thread::sleep_for(500ms);  // its watches are waiting
    std::mutex figuresLock;
    const auto held = [&](const std::string& serial, long long present) {
        bool success = false;
        // Waits up to 10 s per token. A timeout leaves success false and counts as failed.
        const long long end = MonotonicNs() + 10'000'000'000LL;
        while (!Logged(folder, serial, success) && MonotonicNs() < end)
            std::this_thread::sleep_for(1ms);
        const long long logged = MonotonicNs();
        std::lock_guard<std::mutex> lock(figuresLock);
        if (success) {
            figures.share.push_back(double(logged - present) / 1e6);
        } else {
            ++figures.failed;
        }
    };
    start = MonotonicNs();
    {
        std::thread other([&] { Feed(bench, *tokens[1], 1, tokensPerReader, held); });
        Feed(bench, *tokens[0], 0, tokensPerReader, held);
        other.join();
    }
    // Counts only the successful attempts.
    figures.tokensPerMinute = PerMinute(int(figures.share.size()), start);
    line->Stop();
    // Reset so that later users of the simulators get prompt answers.
    for (int reader = 0; reader < 2; ++reader) tokens[reader]->Command("delay 0");
    return figures;
}
