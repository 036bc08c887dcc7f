// burn, with the question whether the operator asked to stop given from outside (the tests).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

int RunBurn(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<bool()>& interrupted);
// As the program runs it: Ctrl-C and SIGTERM end the line after the attempt under way.
int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
