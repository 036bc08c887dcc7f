// burn: the production line. Every token laid on any of the readers is burnt once, through the
// window's burn procedure, its records and its refusals, and goes into the exports at once.
#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "burn/burn_journal.h"
#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "burn/serial_check.h"
#include "cli/burn_command.h"
#include "cli/cli_command.h"
#include "cli/command_options.h"
#include "cli/console_window.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/password_file.h"
#include "cli/production_line.h"
#include "cli/token_session.h"
#include "dialog/text.h"
#include "seeds/library_loader.h"
#include "seeds/seed_source.h"
#include "seeds/typed_seed.h"
#include "token/token_library.h"

namespace {

bool StandardOutputIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// The command line's options that take several values: every --reader.
std::vector<std::string> ReaderArguments(std::vector<std::string>& args) {
    // --reader may repeat, which CommandOptions refuses, so these are taken out before Parse. For
    // {"--reader","A","--count","3","--reader=B"}, readers become {"A","B"} and args
    // {"--count","3"}.
    std::vector<std::string> readers;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing "--reader" with no value stays in rest, where Parse reports it as an unknown
        // option.
        if (args[i] == "--reader" && i + 1 < args.size()) {
            readers.push_back(args[++i]);
        } else if (args[i].rfind("--reader=", 0) == 0) {
            readers.push_back(args[i].substr(9));
        } else {
            rest.push_back(args[i]);
        }
    }
    // args now holds only what Parse is to see.
    args.swap(rest);
    return readers;
}

// Returns kExitUsage, so that a caller can end with return Usage(...).
int Usage(std::ostream& err, const std::string& text) {
    err << "burn: " << text << "\n";
    return kExitUsage;
}

// What the window's console shows at start-up (the log file that cannot be opened, burns
// missing from their CSV file) goes to standard error.
void TellStartUp(ConsoleWindow& window, std::ostream& err) {
    for (const std::u16string& message : window.TakeOutcome().messages)
        err << "burn: " << Utf16ToUtf8(message) << "\n";
}

}  // namespace

int RunBurn(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::function<bool()>& interrupted) {
    std::vector<std::string> args = arguments;
    const std::vector<std::string> readerNames = ReaderArguments(args);
    CommandOptions options;
    std::string error;
    // random and json are flags without a value; every other known option needs one.
    if (!options.Parse(args,
                       {"random", "seed", "seed-file", "seed-library", "count", "csv", "pskc",
                        "password-file", "graph-json", "upn", "interval", "key-file", "json"},
                       error, {"random", "json"}))
        return Usage(err, error);
    if (readerNames.empty()) return Usage(err, "needs at least one --reader");
    // Names are compared as typed, each against all the ones before it.
    for (size_t i = 0; i < readerNames.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (readerNames[i] == readerNames[j])
                return Usage(err, "reader '" + readerNames[i] + "' given twice");
    // Exactly one seed source is allowed: --random with --seed counts 2 and is refused.
    const int sources = int(options.Has("random")) + int(options.Has("seed")) +
                        int(options.Has("seed-file")) + int(options.Has("seed-library"));
    if (sources != 1)
        return Usage(err, "needs one of --random, --seed, --seed-file and --seed-library");
    if (options.Has("password-file") && !options.Has("pskc"))
        return Usage(err, "--password-file goes with --pskc only");

    LineSettings settings;
    if (options.Has("count")) {
        const std::string count = options.Get("count");
        // Digits only and at most six of them are checked before stoi, so stoi cannot throw. "0"
        // passes the digit test but fails the < 1 test.
        if (count.find_first_not_of("0123456789") != std::string::npos || count.size() > 6 ||
            std::stoi(count) < 1)
            return Usage(err, "--count takes a number of tokens from 1 to 999999");
        settings.count = std::stoi(count);
    }
    if (options.Has("interval")) {
        const std::string interval = options.Get("interval");
        // A literal comparison, so "030" or "60s" is refused.
        if (interval != "30" && interval != "60") return Usage(err, "--interval takes 30 or 60");
        settings.interval = std::stoi(interval);
    }
    // The window's CSV row gives every token a time step of 30 seconds.
    if (settings.interval != 30 && options.Has("csv"))
        return Usage(err, "--csv writes a time step of 30 seconds: no --interval 60 with it");
    settings.upn = options.Get("upn");
    // The CSV row's first field: a comma, a quote or a formula start would break the file.
    if (options.Has("upn") && (!IsRecordSafeSerial(FromAnsi(settings.upn.c_str())) ||
                               settings.upn.find('@') == std::string::npos))
        return Usage(err,
                     "--upn takes a user principal name (user@domain) without commas, "
                     "quotes or control characters");
    // Get returns empty text when --csv is absent.
    settings.csv = FromAnsi(options.Get("csv").c_str());
    if (options.Has("seed")) {
        // The window's refusals, before any token is touched.
        settings.seeds = LineSettings::Seeds::kFixed;
        // Normalised before the check, so the check sees the seed that is burnt.
        settings.seed = NormaliseTypedSeed(FromAnsi(options.Get("seed").c_str()));
        const TypedSeedVerdict verdict = CheckTypedSeed(settings.seed);
        if (verdict != TypedSeedVerdict::kOk)
            return Usage(err, Utf16ToUtf8(TypedSeedMessage(verdict)));
    }
    if (options.Has("seed-file")) {
        settings.seeds = LineSettings::Seeds::kMap;
        SeedFileFault fault;
        // g_seedLock is held while the source and map are set, as LookUpSeed's callers must hold
        // it.
        std::lock_guard<std::mutex> seeds(g_seedLock);
        g_seedSource = kSeedSourceMap;
        if (!LoadSeedFile(FromAnsi(options.Get("seed-file").c_str()), &fault)) {
            err << "burn: cannot read the seed file " << options.Get("seed-file") << "\n";
            return kExitFailed;
        }
        // A file that loaded can still report a faulty line, which ends the command.
        if (fault.line != 0) {
            err << "burn: " << Utf16ToUtf8(SeedFileFaultMessage(fault)) << "\n";
            return kExitFailed;
        }
    }
    if (options.Has("seed-library")) {
        settings.seeds = LineSettings::Seeds::kLibrary;
        std::lock_guard<std::mutex> seeds(g_seedLock);
        g_seedSource = kSeedSourceLibrary;
        // Once loaded, a seed library stays loaded, as in the window.
        g_hSeedLibrary = LoadLibraryFromPath(FromAnsi(options.Get("seed-library").c_str()));
        // The pointer stays null both when the library did not load and when it lacks GetSeed, and
        // both get the same message.
        g_pfnGetSeed =
            g_hSeedLibrary == nullptr
                ? nullptr
                : reinterpret_cast<PFN_GetSeed>(FindLibraryExport(g_hSeedLibrary, "GetSeed"));
        if (g_pfnGetSeed == nullptr) {
            err << "burn: cannot load the seed library " << options.Get("seed-library")
                << ", or it has no GetSeed\n";
            return kExitFailed;
        }
    }
    std::optional<std::string> password;
    if (options.Has("password-file")) {
        // emplace makes the optional hold a value, so Create gets a password only when
        // --password-file was given.
        password.emplace();
        if (!ReadPasswordFile(options.Get("password-file"), *password, error)) {
            err << "burn: " << error << "\n";
            return kExitFailed;
        }
    }

    TokenSession session;
    if (const int opened = session.Open(options.Get("key-file"), error); opened != kExitDone) {
        err << "burn: " << error << "\n";
        // The session's own exit code is passed on.
        return opened;
    }
    for (const std::string& name : readerNames) {
        std::u16string reader;
        // Names are resolved in the order given, and the first one not found ends the command.
        if (const int found = FindReader(name, reader, error); found != kExitDone) {
            err << "burn: " << error << "\n";
            return found;
        }
        settings.readers.push_back(reader);
    }

    // The exports exist, empty and valid, before the first token is burnt.
    PskcWriter pskc;
    GraphJsonWriter graph;
    // Export files are created before any token is touched, so an unwritable path stops the run
    // with nothing burnt.
    if (options.Has("pskc") && !pskc.Create(options.Get("pskc"), password, error)) {
        err << "burn: " << error << "\n";
        return kExitFailed;
    }
    if (options.Has("graph-json") && !graph.Create(options.Get("graph-json"), error)) {
        err << "burn: " << error << "\n";
        return kExitFailed;
    }

    // The window's start-up of the records: the log file, and the burns that the journal keeps.
    ConsoleWindow startUp;
    DialogState startUpState;
    Dialog startUpDialog{startUp, startUpState};
    // Open the log first, then report unsettled burns, then print what both left on the console.
    OpenLogFile(startUpDialog);
    ReportUnsettledBurns(startUpDialog);
    TellStartUp(startUp, err);

    LineReport::Form form = LineReport::Form::kLines;
    if (options.Has("json")) {
        form = LineReport::Form::kJson;
    } else if (&out == &std::cout && StandardOutputIsTerminal()) {
        form = LineReport::Form::kLinesWithStatus;
    }
    LineReport report(out, form, readerNames);
    // The CSV user is set for the line only and cleared after it.
    SetCsvUser(settings.upn);
    int result;
    {
        ProductionLine line(settings, report, options.Has("pskc") ? &pskc : nullptr,
                            options.Has("graph-json") ? &graph : nullptr, err);
        result = line.Run(interrupted);
    }
    CloseLogFile();
    SetCsvUser({});
    // No summary in JSON form, so the output stays pure JSON; otherwise "1 token" or "2 tokens".
    if (form != LineReport::Form::kJson)
        out << report.Done() << (report.Done() == 1 ? " token" : " tokens") << " burnt, "
            << report.Failed() << " failed\n";
    return result;
}

int RunBurnCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    InterruptRequests interrupts;
    // The callback polls interrupts, which lives until RunBurn returns.
    return RunBurn(args, out, err, [&interrupts] { return interrupts.Requested(); });
}
