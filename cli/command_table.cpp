#include <cstring>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/exit_codes.h"

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const CliCommand kCliCommands[] = {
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
    "customer key; 5 the reader named is not attached (or none is).\n";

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
