// A command of tamrek-ondrel-cli. A new command is a file with its Run function and one line in
// the table of command_table.cpp.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct CliCommand {
    const char* name;
    const char* synopsis;  // its arguments, for the usage lines
    const char* summary;   // one line for the overall help
    const char* help;      // what `<name> --help` prints below the usage line
    // args: what follows the command's name. Returns an exit code of exit_codes.h.
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// The command table, ended by an entry whose name is null.
extern const CliCommand kCliCommands[];

// Runs the program's command line without the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
