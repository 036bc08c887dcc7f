// The exit codes of tamrek-ondrel-cli, the same for every command.
#pragma once

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // an input could not be read or an output not written
constexpr int kExitUsage = 2;   // the command line was wrong
