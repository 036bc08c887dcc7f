// read: the serial number and clock of the token lying on a reader, as the window shows them.
#include <cstring>
#include <mutex>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/token_session.h"
#include "token/token_library.h"

namespace {

// The areas the window's read step gives the library.
constexpr int kSerialAreaSize = 32;
constexpr int kClockAreaSize = 64;

// The area as zero-terminated text; a library that fills it to the brim is not read beyond it.
std::string AreaText(const char* area, size_t size) {
    return ToAnsi(FromAnsi(std::string(area, strnlen(area, size)).c_str()));
}

}  // namespace

int RunRead(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandOptions options;
    std::string error;
    if (!options.Parse(args, {"reader"}, error)) {
        err << "read: " << error << "\n";
        return kExitUsage;
    }
    if (!options.Has("reader")) {
        err << "read: needs --reader (tamrek-ondrel-cli readers lists them)\n";
        return kExitUsage;
    }
    const std::string name = options.Get("reader");

    TokenSession session;
    std::u16string reader;
    const int code = session.OpenAtToken(
        {}, [] { return g_tokenApi.CardReadSnAndTime != nullptr; },
        "the token library has no CardReadSnAndTime", name, reader, error);
    if (code != kExitDone) {
        err << "read: " << error << "\n";
        return code;
    }

    char serial[kSerialAreaSize] = {};
    char clock[kClockAreaSize] = {};
    int serialLength = kSerialAreaSize;
    int clockLength = kClockAreaSize;
    int result;
    {
        std::lock_guard<std::mutex> lock(TokenLock(reader));
        result = CallCardReadSnAndTime(reader, serial, &serialLength, clock, &clockLength);
    }
    if (result != 0) {
        err << "read: the token on '" << name << "' did not answer the read (" << result << ")\n";
        return kExitNoToken;
    }
    out << "serial: " << AreaText(serial, sizeof serial) << "\n"
        << "clock:  " << AreaText(clock, sizeof clock) << " (UTC)\n";
    return kExitDone;
}
