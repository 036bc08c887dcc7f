/*
 * Parses arguments left to right into a map from name to value. --help or -h may appear anywhere.
 * Any other argument must start with "--". Names in flags take no value and are stored with an
 * empty one. Other names must be in known and take their value after "=" or from the next
 * argument. A repeat, an empty value or an unknown name stops parsing with a message; Get then
 * returns the value, or empty text for an absent option.
 */
#include "cli/command_options.h"

#include <algorithm>

bool CommandOptions::Parse(const std::vector<std::string>& args,
                           const std::vector<std::string>& known, std::string& error,
                           const std::vector<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help_ = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        const size_t equals = arg.find('=');
        // Without '=', npos takes the rest; with '=' at position p the length is p-2, so
        // "--count=3" gives "count".
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (equals != std::string::npos) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
            if (Has(name)) {
                error = "option '--" + name + "' given twice";
                return false;
            }
            // A flag is stored with empty text, so Has reports it while Get returns empty.
            values_[name] = std::string();
            continue;
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown option '--" + name + "'";
            return false;
        }
        if (Has(name)) {
            error = "option '--" + name + "' given twice";
            return false;
        }
        if (equals != std::string::npos) {
            values_[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken even when it starts with "--": "--csv --json" makes
            // "--json" the CSV path.
            values_[name] = args[++i];
        } else {
            error = "option '--" + name + "' needs a value";
            return false;
        }
        // "--csv=" or an empty next argument is refused.
        if (values_[name].empty()) {
            error = "option '--" + name + "' has an empty value";
            return false;
        }
    }
    return true;
}

std::string CommandOptions::Get(const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::string() : found->second;
}
