#include <cstring>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/exit_codes.h"

int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const CliCommand kCliCommands[] = {
    {"burn",
     "--reader R [--reader R2 ...] (--random | --seed B32 | --seed-file F) [--count N]\n"
     "      [--csv F] [--pskc F [--password-file P]] [--graph-json F] [--upn TEXT]\n"
     "      [--interval 30|60] [--key-file F] [--json]",
     "burn every token laid on the readers, once each, and export them as they come",
     "Watches every --reader; each token laid on one is read and burnt once while it lies there,\n"
     "as the window burns it: the same customer key (the built-in default, or the key dialog's\n"
     "file --key-file F), the same refusals, the log file TamrekOndrelLog.txt and the journal\n"
     "TamrekOndrelJournal.txt in the current folder.\n"
     "  --random            a new random 160-bit seed for every token\n"
     "  --seed B32          this base32 seed for every token\n"
     "  --seed-file F       each token's seed from a seed file (lines \"serial seed\")\n"
     "  --count N           end once N tokens were burnt (else at Ctrl-C)\n"
     "  --csv F             the window's CSV file for Azure MFA, a row per token\n"
     "  --pskc F            a PSKC file, secrets in clear or enciphered with the password on\n"
     "                      the first line of --password-file P\n"
     "  --graph-json F      the body of a bulk create of Microsoft Graph hardwareOathDevices\n"
     "  --upn TEXT          the user the exports name\n"
     "  --interval 30|60    the tokens' time step in the exports (30; --csv takes 30 only)\n"
     "  --json              one JSON object per attempt on standard output, for scripts\n"
     "The exports must not exist yet; they are whole after every token. Ctrl-C ends the run\n"
     "after the attempt under way, with every record on disk. A line per attempt; on a\n"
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
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

namespace {

const char kProgram[] = "tamrek-ondrel-cli";

const char kExitCodes[] =
    "Exit codes: 0 done; 1 an input could not be read or an output not written;\n"
    "2 the command line was wrong; 3 the token library could not be loaded or lacks\n"
    "an entry point the command needs; 4 the key file could not be read or holds no\n"
    "customer key; 5 the reader named is not attached (or none is); burn: 6 an attempt\n"
    "failed, 7 interrupted before --count tokens were burnt.\n";

void PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [OPTIONS]\n"
        << "       " << kProgram << " COMMAND --help\n\nCommands:\n";
    for (const CliCommand* c = kCliCommands; c->name != nullptr; ++c)
        out << "  " << c->name << " " << c->synopsis << "\n      " << c->summary << "\n";
    out << "\n" << kExitCodes;
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (IsHelp(args[0]) || args[0] == "help") {
        PrintUsage(out);
        return kExitDone;
    }
    for (const CliCommand* c = kCliCommands; c->name != nullptr; ++c) {
        if (args[0] != c->name) continue;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const std::string& arg : rest) {
            if (!IsHelp(arg)) continue;
            out << "Usage: " << kProgram << " " << c->name << " " << c->synopsis << "\n\n"
                << c->help << "\n"
                << kExitCodes;
            return kExitDone;
        }
        return c->run(rest, out, err);
    }
    err << kProgram << ": unknown command '" << args[0] << "'\n\n";
    PrintUsage(err);
    return kExitUsage;
}
