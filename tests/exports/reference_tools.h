// The reference tools that check our exports: pskctool (libpskc's schema validation) and
// Debian's python3 with python3-pskc and json.
#pragma once

#include <string>
#include <vector>

// Runs the command through the shell; its standard output and standard error, and its exit status.
struct ToolResult {
    int status = -1;
    std::string output;
};
ToolResult RunShell(const std::string& command);

// pskctool --validate on the file: true when it says OK.
bool PskcToolValidates(const std::string& path, std::string& output);

// The file's keys as python-pskc reads them, a line per key:
// "serial|secret hex|interval|algorithm|digits|manufacturer|model"; the python error otherwise.
ToolResult PskcKeysByPython(const std::string& path, const std::string& password = {});

// The Graph body as python's json parses it: "@context=..." and then a line per member of each
// value item, "name:type=value" in the order written.
ToolResult GraphFieldsByPython(const std::string& path);

std::string Quoted(const std::string& text);  // for the shell
