// export: the window's Azure CSV converted into PSKC or Graph JSON, so that tokens burnt in the
// window reach the other servers too.
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/password_file.h"
#include "exports/azure_csv_reader.h"
#include "exports/graph_json_writer.h"
#include "exports/pskc_writer.h"

namespace {

// Stops at the first token the writer refuses, leaving its message in error; the tokens before it
// have already been appended.
template <typename Writer>
bool WriteAll(Writer& writer, const std::vector<TokenRecord>& tokens, std::string& error) {
    for (const TokenRecord& token : tokens)
        if (!writer.Append(token, error)) return false;
    return true;
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandOptions options;
    std::string error;
    // Only these four options are accepted; anything Parse refuses is a usage error with exit code
    // 2.
    if (!options.Parse(args, {"from", "pskc", "password-file", "graph-json"}, error)) {
        err << "export: " << error << "\n";
        return kExitUsage;
    }
    // Exactly one of --pskc and --graph-json is allowed: both given or both missing compare equal
    // and are refused.
    if (!options.Has("from") || options.Has("pskc") == options.Has("graph-json")) {
        err << "export: needs --from and either --pskc or --graph-json\n";
        return kExitUsage;
    }
    if (options.Has("password-file") && !options.Has("pskc")) {
        err << "export: --password-file goes with --pskc only\n";
        return kExitUsage;
    }

    // Every input is read and checked before an output file is created.
    std::vector<TokenRecord> tokens;
    // Stays empty unless a password file was named, and is handed to PskcWriter::Create as it is.
    std::optional<std::string> password;
    if (options.Has("password-file")) {
        password.emplace();
        if (!ReadPasswordFile(options.Get("password-file"), *password, error)) {
            err << "export: " << error << "\n";
            return kExitFailed;
        }
    }
    if (!ReadAzureCsv(options.Get("from"), tokens, error)) {
        err << "export: " << error << "\n";
        return kExitFailed;
    }

    // Create must succeed before any token is appended; the && stops at the first failure, and
    // error holds its message.
    bool written;
    std::string target;
    if (options.Has("pskc")) {
        target = options.Get("pskc");
        PskcWriter writer;
        written = writer.Create(target, password, error) && WriteAll(writer, tokens, error);
    } else {
        target = options.Get("graph-json");
        GraphJsonWriter writer;
        written = writer.Create(target, error) && WriteAll(writer, tokens, error);
    }
    if (!written) {
        err << "export: " << error << "\n";
        return kExitFailed;
    }
    // For example, one token prints "export: 1 token written to out.pskc"; any other count takes
    // the plural.
    out << "export: " << tokens.size() << (tokens.size() == 1 ? " token" : " tokens")
        << " written to " << target << "\n";
    return kExitDone;
}
