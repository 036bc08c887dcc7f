// tamrek-ondrel-cli: the production line's command-line program.
#include <iostream>

#include "cli/cli_command.h"

int main(int argc, char** argv) {
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
