// seal: seals the token lying on a reader, only when --confirm says so.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/token_session.h"
#include "token/token_library.h"

namespace {

// The warning shown when --confirm is missing; the caller appends the reader's name and the
// closing full stop, so the text itself ends without punctuation.
const char kWhatSealingDoes[] =
    "sealing closes the token for good: no seed can be burnt into it afterwards, and it cannot\n"
    "be undone. Add --confirm to seal the token";

}  // namespace

// Checks run from cheapest to costliest: options, --reader and --confirm first, then the library,
// key, reader and token; only when all pass are CardVerify and CardSeal sent, as one pair under
// the token lock.
int RunSeal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandOptions options;
    std::string error;
    if (!options.Parse(args, {"reader", "key-file"}, error, {"confirm"})) {
        err << "seal: " << error << "\n";
        return kExitUsage;
    }
    if (!options.Has("reader")) {
        err << "seal: needs --reader (tamrek-ondrel-cli readers lists them)\n";
        return kExitUsage;
    }
    const std::string name = options.Get("reader");
    // Without --confirm nothing is loaded or sent to any token: the warning is the whole outcome,
    // and it exits as a usage error.
    if (!options.Has("confirm")) {
        err << "seal: " << kWhatSealingDoes << " on '" << name << "'.\n";
        return kExitUsage;
    }

    TokenSession session;
    std::u16string reader;
    int code = session.OpenAtToken(
        options.Get("key-file"), [] { return g_tokenApi.CardVerify && g_tokenApi.CardSeal; },
        "the token library has no CardVerify or no CardSeal", name, reader, error);
    if (code != kExitDone) {
        err << "seal: " << error << "\n";
        return code;
    }

    code = VerifyThen(reader, [](const std::u16string& to, const std::u16string& key) {
        return CallCardSeal(to, key);
    });
    // kExitKeyRefused means CardVerify failed, so CardSeal was never called; the only other
    // failure VerifyThen returns, kExitTokenFailed, comes from CardSeal itself.
    if (code == kExitDone)
        out << "seal: the token on '" << name << "' is sealed\n";
    else if (code == kExitKeyRefused)
        err << "seal: CardVerify failed: the token on '" << name
            << "' refused the customer key; it is not sealed\n";
    else
        err << "seal: CardSeal failed: the token on '" << name << "' is not sealed\n";
    return code;
}
