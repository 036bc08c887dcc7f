// set-time: the clock of the token lying on a reader set to a UTC time, by default the PC's.
#include <ostream>

#include "burn/token_clock.h"
#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/time_text.h"
#include "cli/token_session.h"
#include "dialog/text.h"
#include "token/token_library.h"

// --time is checked before anything is loaded, so a malformed time costs no library load and no
// token access; without --time the PC's current UTC time is used, read only once the token has
// been found.
int RunSetTime(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandOptions options;
    std::string error;
    if (!options.Parse(args, {"reader", "time", "key-file"}, error)) {
        err << "set-time: " << error << "\n";
        return kExitUsage;
    }
    if (!options.Has("reader")) {
        err << "set-time: needs --reader (tamrek-ondrel-cli readers lists them)\n";
        return kExitUsage;
    }
    // IsClockText wants exactly the slash-separated form with a real calendar date and time of
    // day, so a day beyond its month's end or an hour of 24 is refused here as a usage error.
    if (options.Has("time") && !IsClockText(options.Get("time"))) {
        err << "set-time: --time '" << options.Get("time")
            << "' is no UTC time of the form YYYY/MM/DD/hh/mm/ss\n";
        return kExitUsage;
    }
    const std::string name = options.Get("reader");

    TokenSession session;
    std::u16string reader;
    int code = session.OpenAtToken(
        options.Get("key-file"), [] { return g_tokenApi.CardVerify && g_tokenApi.CardSetTime; },
        "the token library has no CardVerify or no CardSetTime", name, reader, error);
    if (code != kExitDone) {
        err << "set-time: " << error << "\n";
        return code;
    }

    // The PC's time is taken at the last moment, as the window's "current time" would be.
    const std::u16string time =
        options.Has("time") ? Latin1ToUtf16(options.Get("time")) : CurrentUtcTimeText();
    // A typed --time reaches the token as given: Latin1ToUtf16 widens each byte unchanged, and
    // IsClockText has already limited the text to digits and slashes.
    code = VerifyThen(reader, [&](const std::u16string& to, const std::u16string& key) {
        return CallCardSetTime(to, key, time);
    });
    // Converted back in every outcome, so that the failure message names the exact time text the
    // token or the library refused.
    const std::string timeText = Utf16ToUtf8(time);
    if (code == kExitDone)
        out << "set-time: the clock of the token on '" << name << "' is set to " << timeText
            << " UTC\n";
    else if (code == kExitKeyRefused)
        err << "set-time: CardVerify failed: the token on '" << name
            << "' refused the customer key; its clock is unchanged\n";
    else
        err << "set-time: the token on '" << name << "' or the token library refused the time "
            << timeText << "; its clock is unchanged\n";
    return code;
}
