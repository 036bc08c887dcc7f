/*
 * Runs the reference tools through the shell and returns what they print. Each python reader is
 * handed to python3 -c as a script, with the file path and an optional password as arguments it
 * reads from sys.argv. Every argument passes through Quoted before it reaches the shell. RunShell
 * joins standard error into standard output, so a tool's error text ends up in ToolResult.output
 * next to its normal output.
 */
#include "tests/exports/reference_tools.h"

#include <stdio.h>
#include <sys/wait.h>

namespace {

// Debian's own python3: python3-pskc is a Debian package.
const char kPython[] = "/usr/bin/python3";

}  // namespace

// Wraps the text in single quotes and turns each ' into '\'', which closes the quote, adds an
// escaped quote and opens a new one. For example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolResult RunShell(const std::string& command) {
    ToolResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // If popen fails, the result keeps status -1 and an empty output.
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal rather than by exit reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool PskcToolValidates(const std::string& path, std::string& output) {
    const ToolResult result = RunShell("pskctool --validate " + Quoted(path));
    output = result.output;
    // libpskc's own parser knows no encryption and warns about it; the schema decides.
    return result.status == 0 && (output == "OK\n" || output.find("\nOK\n") != std::string::npos);
}

ToolResult PskcKeysByPython(const std::string& path, const std::string& password) {
    const std::string script =
        "import sys, pskc\n"
        "p = pskc.PSKC(sys.argv[1])\n"
        "if len(sys.argv) > 2: p.encryption.derive_key(sys.argv[2])\n"
        "for k in p.keys:\n"
        "    print('|'.join(str(x) for x in (k.serial, k.secret.hex(), k.time_interval,\n"
        "        k.algorithm, k.response_length, k.manufacturer, k.model)))\n";
    // Appended piece by piece: GCC 12's optimiser takes a text put before a temporary string
    // for an overlapping copy (-Werror=restrict).
    std::string command = kPython;
    command += " -c ";
    command += Quoted(script);
    command += ' ';
    command += Quoted(path);
    // An empty password leaves out the argument entirely, so the script skips derive_key, and an
    // empty password can never be passed through.
    if (!password.empty()) {
        command += ' ';
        command += Quoted(password);
    }
    return RunShell(command);
}

ToolResult GraphFieldsByPython(const std::string& path) {
    const std::string script =
        "import sys, json\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print('@context=' + d['@context'])\n"
        "for v in d['value']:\n"
        "    print(' '.join('%s:%s=%s' % (k, type(x).__name__, x) for k, x in v.items()))\n";
    return RunShell(std::string(kPython) + " -c " + Quoted(script) + " " + Quoted(path));
}
