// The production line measured: tamrek-ondrel-cli burn on both of the bench's readers, tokens laid
// on one after the other on each, against the simulator's own placement cycle.
#pragma once

#include <string>
#include <vector>

class TokenBench;
class TokenSimulator;

struct LineFigures {
    double tokensPerMinute = -1;  // burnt by the program, both readers together
    double floorPerMinute = -1;   // the placement cycle alone: laid on, reported, lifted, reported
    // Per token, ms from the daemon reporting it present to its attempt's line in the log file:
    // the program's share, library calls included.
    std::vector<double> share;
    int failed = 0;  // placements whose attempt did not succeed
};

// Each reader's feeder lays a token on under a new serial number, waits for the daemon to report
// it, then (with the program) for its attempt's log line, lifts it and waits for the daemon to
// report it gone. tokens[i] plays the token on reader i; program is tamrek-ondrel-cli, run in
// folder. With answerDelayMs, the tokens answer every command that much late while the program
// burns them (a slow token, where attempts on the two readers overlapping matters); the cycle
// alone is measured without it, since it sends no command.
LineFigures MeasureProductionLine(TokenBench& bench, TokenSimulator* const tokens[2],
                                  const std::string& program, const std::string& folder,
                                  int tokensPerReader, int answerDelayMs = 0);
