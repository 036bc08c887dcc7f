// The benchmark's measurements. Each gives the program's figures and its floor's, measured in
// the same run.
#pragma once

#include <sys/types.h>

#include <random>
#include <string>
#include <vector>

#include "tests/benchmark/child_process.h"
#include "tests/benchmark/table.h"

class TokenBench;
class TokenSimulator;

// CPU share of some processes over a quiet stretch, and the threads the daemon created meanwhile.
struct IdleFigures {
    double percent = -1;            // of one core, all processes together
    std::vector<double> stretches;  // the same per stretch of five seconds
    long threadsCreated = -1;
    double seconds = 0;
    // Wake-ups of the first process's threads per second (their context switches); -1 unknown.
    double wakeupsPerSecond = -1;
    // Where they come from: wake-ups per second of each thread that lived through the stretch.
    std::vector<std::pair<std::string, double>> wakeupsByThread;
};
IdleFigures MeasureIdle(const std::vector<pid_t>& processes, const TokenBench& bench, int seconds);

// Placements of the token on reader 0 at random moments, in ms: `share` from the daemon
// reporting the token present to what follows, `daemon` from laying it on to that report.
struct PlacementFigures {
    std::vector<double> share, daemon;
};
// What follows: label 1006 shows the serial in the program's window (Connected to reader 0).
PlacementFigures SerialShownAfterPresent(TokenBench& bench, TokenSimulator& token,
                                         ChildProcess& program, const std::string& serial,
                                         int placements, std::mt19937& random);
// A burn armed (BURN SEED pressed) before each placement; what follows: its row in the log list.
PlacementFigures BurnRowAfterPresent(TokenBench& bench, TokenSimulator& token,
                                     ChildProcess& program, int placements, std::mt19937& random);
// The floor of a burn: CardVerify and CardBurnSeed called by an observer as soon as the daemon
// reports the token, while the program does not watch the reader.
PlacementFigures BurnAfterPresent(TokenBench& bench, TokenSimulator& token, int placements,
                                  std::mt19937& random);
// The floor: the serial read by an observer that calls the token library as soon as the daemon
// reports the token, while the program does not watch the reader.
PlacementFigures SerialReadAfterPresent(TokenBench& bench, TokenSimulator& token, int placements,
                                        std::mt19937& random);

// The five token-library calls on reader `reader` (a token lies on it), in ms per call, and the
// bare PC/SC floor: context, shared connection, transaction, one SELECT, and back.
struct LibraryFigures {
    std::vector<double> read, verify, burn, setTime, seal, bareSelect;
};
LibraryFigures MeasureLibraryCalls(const std::string& reader, TokenSimulator& token, int rounds);

// Milliseconds from starting a window process to its first paint: the program and an empty window.
struct StartupFigures {
    std::vector<double> program, emptyWindow;
};
StartupFigures MeasureStartup(const std::string& self, const std::string& folder, int rounds);

// LoadSeedFile on a seed file of `lines` lines against a plain read, split and map insert, in ms
// of CPU time.
struct SeedFileFigures {
    std::vector<double> program, plain;
};
SeedFileFigures MeasureSeedFile(const std::string& folder, int lines, int rounds);

long long MonotonicNs();
