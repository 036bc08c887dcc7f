// Runs a reference tool (base32, oathtool, a shell pipe) for a cross-check (POSIX only).
#pragma once

#include <string>
#include <vector>

// The tool's standard output, trimmed; "<failed>" when it does not finish in 10 s or fails.
std::string RunTool(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input = {});
