/*
 * Dispatches the command line of tamrek-ondrel-cli. kCliCommands holds each command's name,
 * synopsis, one-line summary, full help and run function, and closes with an all-null row. RunCli
 * matches the first argument against the names and hands the remaining arguments to that row's
 * function, whose exit code it returns. A help flag anywhere among those remaining arguments
 * prints that command's help instead of running it. No arguments, an unknown name, or "help" print
 * the general usage that lists every row.
 */
#include <cstring>
#include <ostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/exit_codes.h"

// Each run function gets the arguments after the command's name and both streams; RunCli returns
// its result as the program's exit code.
int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunReaders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRead(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSetTime(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSeal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The loops in PrintUsage and RunCli stop at the first row whose name is null, so the all-null row
// must stay last and a new command goes before it. Rows are searched in order, so with a duplicate
// name only the first row's function ever runs.
const CliCommand kCliCommands[] = {
    {"burn",
     "--reader R [--reader R2 ...] (--random | --seed B32 | --seed-file F | --seed-library L)\n"
     "      [--count N] [--csv F] [--pskc F [--password-file P]] [--graph-json F] [--upn TEXT]\n"
     "      [--interval 30|60] [--key-file F] [--json]",
     "burn every token laid on the readers, once each, and export them as they come",
     "Watches every --reader; each token laid on one is read and burnt once while it lies there,\n"
     "as the window burns it: the same customer key (the built-in default, or the key dialog's\n"
     "file --key-file F), the same refusals, the log file TamrekOndrelLog.txt and the journal\n"
     "TamrekOndrelJournal.txt in the current folder.\n"
     "  --random            a new random 160-bit seed for every token\n"
     "  --seed B32          this base32 seed for every token\n"
     "  --seed-file F       each token's seed from a seed file (lines \"serial seed\")\n"
     "  --seed-library L    each token's seed from a seed library exporting GetSeed\n"
     "  --count N           end once N tokens were burnt (else at Ctrl-C); no attempt\n"
     "                      starts that could burn one more\n"
     "  --csv F             the window's CSV file for Azure MFA, a row per token\n"
     "  --pskc F            a PSKC file, secrets in clear or enciphered with the password on\n"
     "                      the first line of --password-file P\n"
     "  --graph-json F      the body of a bulk create of Microsoft Graph hardwareOathDevices\n"
     "  --upn TEXT          the user of the CSV rows (else the placeholder user@example.com)\n"
     "  --interval 30|60    the tokens' time step, for PSKC and Graph (30; --csv: 30 only)\n"
     "  --json              one JSON object per attempt on standard output, for scripts\n"
     "Tokens on different readers are burnt side by side. The exports must not exist yet;\n"
     "they are whole after every token. Ctrl-C ends the run after the attempts under way,\n"
     "with every record on disk. A line per attempt, in the order they ended; on a\n"
     "terminal also a status line (tokens done, failures, per reader, tokens per minute).\n",
     RunBurnCommand},
    {"export", "--from CSV (--pskc FILE [--password-file FILE] | --graph-json FILE)",
     "convert the window's Azure CSV into PSKC or Microsoft Graph JSON",
     "Reads the CSV file that the window writes for Azure MFA and writes its tokens as\n"
     "  --pskc FILE         a PSKC (RFC 6030) file, secrets in clear, or enciphered with the\n"
     "                      password on the first line of --password-file FILE;\n"
     "  --graph-json FILE   the body of a bulk create of Microsoft Graph hardwareOathDevices.\n"
     "The output file must not exist yet; it is created readable by its owner only.\n",
     RunExport},
    {"readers", "", "list the readers attached, one a line",
     "Prints the name of every reader attached, one a line, as --reader takes it.\n", RunReaders},
    {"read", "--reader R", "show the serial number and clock of the token on reader R",
     "Reads the token lying on reader R and prints its serial number and its clock (UTC,\n"
     "YYYY/MM/DD/hh/mm/ss), as the window shows them. No key is needed.\n",
     RunRead},
    {"set-time", "--reader R [--time YYYY/MM/DD/hh/mm/ss] [--key-file FILE]",
     "set the clock of the token on reader R",
     "Sets the clock of the token lying on reader R to the UTC time given with --time, or to\n"
     "this computer's UTC time. With some token models setting the clock clears the seed as\n"
     "well: set the time before burning the seed.\n"
     "  --key-file FILE   the customer key from FILE, the KestruneCfg.ini that the window's key\n"
     "                    dialog writes; without it the built-in default key.\n",
     RunSetTime},
    {"seal", "--reader R --confirm [--key-file FILE]", "seal the token on reader R for good",
     "Seals the token lying on reader R: no seed can be burnt into it afterwards, and sealing\n"
     "cannot be undone. Refused without --confirm.\n"
     "  --key-file FILE   the customer key from FILE, as for set-time.\n",
     RunSeal},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

namespace {

// Shown in every usage line and in the unknown-command message.
const char kProgram[] = "tamrek-ondrel-cli";

// Printed after the general usage and after each command's help; its numbers must agree with the
// constants in exit_codes.h.
const char kExitCodes[] =
    "Exit codes: 0 done; 1 an input could not be read or an output not written;\n"
    "2 the command line was wrong; 3 the token library could not be loaded or lacks\n"
    "an entry point the command needs; 4 the key file could not be read or holds no\n"
    "customer key; 5 the reader named is not attached (or none is); 6 no token lies\n"
    "on the reader, or it did not answer; 7 the token refused the customer key; 8 the\n"
    "token or the token library refused the operation; burn: 9 an attempt failed,\n"
    "10 interrupted before --count tokens were burnt.\n";

// The command's name and arguments, without a trailing blank when it takes none.
std::string Synopsis(const CliCommand& command) {
    std::string text = command.name;
    // Only rows before the closing null row reach here, so synopsis is never null. The readers row
    // has an empty synopsis and shows as plain "readers".
    if (*command.synopsis != '\0') text += std::string(" ") + command.synopsis;
    return text;
}

// Lists each command's synopsis with its summary indented below, then the exit codes. RunCli sends
// it to standard output when help is asked for and to the error stream after a usage mistake.
void PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [OPTIONS]\n"
        << "       " << kProgram << " COMMAND --help\n\nCommands:\n";
    for (const CliCommand* c = kCliCommands; c->name != nullptr; ++c)
        out << "  " << Synopsis(*c) << "\n      " << c->summary << "\n";
    out << "\n" << kExitCodes;
}

// The word "help" as the first argument is handled separately in RunCli.
bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No command at all is a usage error: the listing goes to the error stream and the exit code
    // is 2.
    if (args.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    // Only as the first argument; a help flag after a command name is handled per command below.
    if (IsHelp(args[0]) || args[0] == "help") {
        PrintUsage(out);
        return kExitDone;
    }
    for (const CliCommand* c = kCliCommands; c->name != nullptr; ++c) {
        if (args[0] != c->name) continue;
        // The command's function never sees its own name.
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Any position counts, even where an option's value would stand: "--csv --help" shows the
        // help rather than taking --help as a file name.
        for (const std::string& arg : rest) {
            if (!IsHelp(arg)) continue;
            out << "Usage: " << kProgram << " " << Synopsis(*c) << "\n\n"
                << c->help << "\n"
                << kExitCodes;
            return kExitDone;
        }
        return c->run(rest, out, err);
    }
    // The unknown name is echoed before the full listing, so the valid names follow it.
    err << kProgram << ": unknown command '" << args[0] << "'\n\n";
    PrintUsage(err);
    return kExitUsage;
}
