// The exit codes of tamrek-ondrel-cli, the same for every command. The help text and the manual
// page list them too (command_table.cpp, package/tamrek-ondrel-cli.1).
#pragma once

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // an input could not be read or an output not written
constexpr int kExitUsage = 2;   // the command line was wrong
// The token commands' own failures.
constexpr int kExitNoLibrary = 3;  // the token library could not be loaded, or lacks an entry point
constexpr int kExitKeyFile = 4;    // the key file could not be read or holds no customer key
constexpr int kExitNoReader = 5;   // the reader named is not attached (or none is, or no PC/SC)
constexpr int kExitNoToken = 6;    // no token lies on the reader, or it did not answer
constexpr int kExitKeyRefused = 7;   // the token refused the customer key
constexpr int kExitTokenFailed = 8;  // the token or its library refused the operation
// burn: at least one attempt failed (the asked-for number of tokens may still have been burnt).
constexpr int kExitSomeFailed = 9;
// burn: interrupted before the asked-for number of tokens was burnt.
constexpr int kExitInterrupted = 10;
