// readers: the readers attached now, one a line, as --reader takes them.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/token_session.h"

// Lists the attached readers one to a line, in the same command-line text that FindReader compares
// a --reader name against; when none can be listed, ListAttachedReaders' exit code and error are
// passed on unchanged.
int RunReaders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandOptions options;
    std::string error;
    if (!options.Parse(args, {}, error)) {
        err << "readers: " << error << "\n";
        return kExitUsage;
    }
    std::vector<std::string> names;
    const int code = ListAttachedReaders(names, error);
    if (code != kExitDone) {
        err << "readers: " << error << "\n";
        return code;
    }
    for (const std::string& name : names) out << name << "\n";
    return kExitDone;
}
