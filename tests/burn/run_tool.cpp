/*
 * Writes the input to a temporary file, then runs the program through sh under a 10-second timeout
 * with that file as standard input. It returns the output trimmed of surrounding whitespace, or
 * "<failed>".
 */
#include "tests/burn/run_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The argument in single quotes, for sh.
std::string Quoted(const std::string& argument) {
    // Each quote becomes '\'' so sh reads it literally: it's gives 'it'\''s'.
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string RunTool(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input) {
    char inputPath[] = "/tmp/ondrel-tool-input-XXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0) return "<failed>";
    // On a short write the tool is not run; status stays -1 and the result is "<failed>".
    const bool written = write(fd, input.data(), input.size()) == ssize_t(input.size());
    close(fd);
    std::string command = "timeout 10 " + Quoted(program);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < " + Quoted(inputPath);
    std::string output;
    int status = -1;
    if (written) {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                output.append(buffer, n);
            // A nonzero exit, a timeout included, gives a nonzero status.
            status = pclose(pipe);
        }
    }
    // Removed on every path once mkstemp succeeded.
    unlink(inputPath);
    if (status != 0) return "<failed>";
    // Example: "  abc\n" trims to "abc".
    size_t begin = 0, end = output.size();
    while (begin < end && IsBlank(output[begin])) ++begin;
    while (end > begin && IsBlank(output[end - 1])) --end;
    return output.substr(begin, end - begin);
}
