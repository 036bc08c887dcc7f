// ondrel_benchmark: measures the program against its floors, side by side in the same run, and
// prints one Markdown table. tools/benchmark builds the release preset and runs it as root, with
// our own pcscd in a private /run.
//
//   ondrel_benchmark [--out FILE] [--idle-seconds N] [--rss-seconds N] [--placements N]
//
// The documented run keeps the defaults (30 s idle stretches, 5 minutes for the memory);
// shorter runs are for development.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tests/benchmark/line_measures.h"
#include "tests/benchmark/measures.h"
#include "tests/benchmark/proc_stats.h"
#include "tests/benchmark/table.h"
#include "tests/benchmark/window_helper.h"
#include "tests/support/token_bench.h"
#include "token/token_library.h"

namespace {

using namespace std::chrono_literals;

// The defaults are the documented run. main changes only idleSeconds, rssSeconds, placements
// (which also caps burns), lineTokens and out, so startups, libraryRounds, seedLines and
// seedRounds always keep these values.
struct Options {
    int idleSeconds = 30;
    int rssSeconds = 300;
    int placements = 40;
    int burns = 20;
    int startups = 15;
    int libraryRounds = 30;
    int seedLines = 100000;
    int seedRounds = 10;
    int lineTokens = 25;  // per reader, for the production line
    std::string out;
};

// Set as the serial of reader 0's token, and the text that SerialShownAfterPresent looks for in
// the program's window.
constexpr char kSerial[] = "41720310001234";
// The slow token of the production line's second run: each answer this late.
constexpr int kSlowTokenDelayMs = 250;

// Progress goes to stderr, so stdout carries only the table.
void Progress(const std::string& text) {
    std::fprintf(stderr, "benchmark: %s\n", text.c_str());
}

// The helper modes --window and --empty-window run as children of this same binary, and
// tamrek-ondrel-cli is looked up beside it.
std::string Self() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A row of timings: the program's and the floor's medians side by side.
Row TimingRow(const std::string& measure, const std::vector<double>& program,
              const std::vector<double>& floor, const std::string& goal = "–",
              const std::string& met = "") {
    // Cells in order: measure, program median, floor median, ratio, program p50 / p95, sample
    // counts, goal, met. A side with no samples shows "–". Both medians use the program's
    // decimals, so a p50 of 3.456 shows as 3.46 while 12.34 shows as 12.3.
    const Summary p = Summarize(program), f = Summarize(floor);
    const int decimals = p.p50 < 10 ? 2 : 1;  // calls of a fraction of a millisecond
    return {measure,
            p.n ? Fixed(p.p50, decimals) : "–",
            f.n ? Fixed(f.p50, decimals) : "–",
            p.n && f.n ? Ratio(p.p50, f.p50) : "–",
            p.n ? Fixed(p.p50, decimals) + " / " + Fixed(p.p95, decimals) : "–",
            std::to_string(p.n) + " / " + std::to_string(f.n),
            goal,
            met};
}

Row IdleCpuRow(const std::string& when, const IdleFigures& program, const IdleFigures& floor) {
    const Summary stretches = Summarize(program.stretches);
    // A negative percent means unknown, and a floor of zero cannot be met. For example, a floor of
    // 0.40 % allows up to 0.60 %.
    const bool met =
        program.percent >= 0 && floor.percent > 0 && program.percent <= 1.5 * floor.percent;
    return {"Idle CPU, program + pcscd, " + when + " (% of one core, " + Fixed(program.seconds, 0) +
                " s)",
            Fixed(program.percent, 2),
            Fixed(floor.percent, 2),
            Ratio(program.percent, floor.percent),
            Fixed(stretches.p50, 2) + " / " + Fixed(stretches.p95, 2),
            std::to_string(stretches.n) + " × 5 s",
            "≤ 1.5× floor",
            Met(met)};
}

Row WakeupsRow(const std::string& when, const IdleFigures& program) {
    // A negative rate means unknown; it shows as "–" and is never met. The row has no floor
    // because only the program's threads are counted.
    const bool known = program.wakeupsPerSecond >= 0;
    return {"Wake-ups of the program per second while idle, " + when +
                " (context switches of its threads)",
            known ? Fixed(program.wakeupsPerSecond, 2) : "–",
            "–",
            "–",
            "–",
            Fixed(program.seconds, 0) + " s",
            "≤ 2",
            Met(known && program.wakeupsPerSecond <= 2)};
}

Row ThreadsRow(const std::string& when, const IdleFigures& program, const IdleFigures& floor) {
    // Gives -1 when the count is unknown or no time passed. For example, 3 threads over 30 s give
    // 0.10.
    auto perSecond = [](const IdleFigures& f) {
        return f.threadsCreated < 0 || f.seconds <= 0 ? -1.0 : f.threadsCreated / f.seconds;
    };
    return {"Threads pcscd creates per second, " + when,
            Fixed(perSecond(program), 2),
            Fixed(perSecond(floor), 2),
            "–",
            "–",
            std::to_string(program.threadsCreated) + " in " + Fixed(program.seconds, 0) + " s",
            "0",
            Met(program.threadsCreated == 0)};
}

// Measures everything first and builds the rows only at the end. The order is: seed file, library
// calls on reader 1, pcsc_scan idle, start-up, then the windowed program idle before and after
// Connect with its memory, placements, burns, and the production line once the program has
// stopped. Returns 1 when the scratch folder, daemon, library, window or token cannot be set up,
// or when the table cannot be written.
int Run(const Options& options) {
    std::vector<Row> rows;
    std::mt19937 random(std::random_device{}());
    // mkdtemp replaces the X's in place and creates the directory with mode 0700; it returns null
    // on failure.
    char scratchName[] = "/tmp/ondrel-benchmark-XXXXXX";
    if (!mkdtemp(scratchName)) return 1;
    const std::string scratch = scratchName;
    // The windows go to the display when there is one (tools/benchmark gives them Xvfb).
    if (!getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Set before any child starts, so every child inherits it.
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);  // mkdtemp made it private

    Progress("LoadSeedFile");
    const SeedFileFigures seeds = MeasureSeedFile(scratch, options.seedLines, options.seedRounds);

    TokenBench bench;
    bench.UseOwnPidNamespace(true);
    if (!bench.StartDaemon({"Ondrel Bench A"})) {
        std::fprintf(stderr, "benchmark: %s\n", bench.LastError().c_str());
        return 1;
    }
    // MeasureIdle takes this pid beside the measured process, so each idle figure counts the
    // process and pcscd together.
    const pid_t daemon = bench.DaemonPid();
    const std::vector<std::string> readers = bench.ReaderNames();

    Progress("the token library");
    void* library = LoadTokenLibrary();
    if (!library) {
        std::fprintf(stderr, "benchmark: the token library does not load\n");
        return 1;
    }
    // MeasureLibraryCalls uses g_tokenApi. It is cleared before the library is unloaded, so no
    // pointer into the unloaded code remains.
    ResolveTokenApi(library, g_tokenApi);
    LibraryFigures calls;
    // If the token or the wait fails, calls stays empty and the library rows show "–". The token
    // is lifted afterwards, so reader 1 starts empty for the later steps.
    TokenSimulator* secondToken = bench.StartSimulator(1, {"--placed"});
    if (secondToken && bench.WaitCard(1, true)) {
        calls = MeasureLibraryCalls(readers[1], *secondToken, options.libraryRounds);
        secondToken->Lift();
        bench.WaitCard(1, false);
    }

    Progress("pcsc_scan idle");
    IdleFigures scanIdle;
    if (auto scan = ChildProcess::Start(
            {"/bin/sh", "-c", "exec /usr/bin/pcsc_scan -n >/dev/null 2>&1"}, scratch)) {
        std::this_thread::sleep_for(2s);
        scanIdle = MeasureIdle({scan->Pid(), daemon}, bench, options.idleSeconds);
        // When scan goes out of scope, its ChildProcess destructor reaps the child.
        kill(scan->Pid(), SIGTERM);
    }

    // Three runs of the start-up, each against its own floor: the goal holds in all three.
    std::vector<StartupFigures> startups;
    // Each run has its own floor. The rows later check each run separately against the 1.3× goal.
    for (int run = 1; run <= 3; ++run) {
        Progress("start-up, run " + std::to_string(run) + " of 3");
        startups.push_back(MeasureStartup(Self(), scratch, options.startups));
    }

    Progress("the program idle before Connect");
    // The child answers "shown" once its window is up.
    auto program = ChildProcess::Start({Self(), "--window"}, scratch);
    std::string rest;
    if (!program || !program->Expect("shown", rest, 10000)) {
        std::fprintf(stderr, "benchmark: the program's window did not show\n");
        return 1;
    }
    // Asks up to 100 times, 50 ms apart, until the program reports "2" readers. It goes on without
    // error if the answer never comes.
    for (int i = 0; i < 100 && rest != "2"; ++i) {
        std::this_thread::sleep_for(50ms);
        program->Send("readers");
        program->Expect("readers", rest, 2000);
    }
    // Lets the program settle before its idle is measured.
    std::this_thread::sleep_for(2s);
    const IdleFigures before = MeasureIdle({program->Pid(), daemon}, bench, options.idleSeconds);

    TokenSimulator* token = bench.StartSimulator(0, {"--serial", kSerial});
    if (!token) {
        std::fprintf(stderr, "benchmark: %s\n", bench.LastError().c_str());
        return 1;
    }
    Progress("token laid on -> read by an observer (the floor)");
    // Taken before Connect, so this floor and the pcscd row's floor run while the program does not
    // watch the reader.
    const PlacementFigures readFloor =
        SerialReadAfterPresent(bench, *token, options.placements, random);

    Progress("the program idle after Connect, and its memory");
    program->Send("connect " + readers[0]);
    program->Expect("connected", rest, 5000);
    // The empty window runs alongside as the floor for memory.
    auto emptyWindow = ChildProcess::Start({Self(), "--empty-window"}, scratch);
    if (!emptyWindow || !emptyWindow->Expect("shown", rest, 10000)) {
        std::fprintf(stderr, "benchmark: the empty window did not show\n");
        return 1;
    }
    std::this_thread::sleep_for(2s);
    const long rssStart = ResidentKiB(program->Pid());
    const long emptyStart = ResidentKiB(emptyWindow->Pid());
    const auto rssFrom = std::chrono::steady_clock::now();
    const IdleFigures after = MeasureIdle({program->Pid(), daemon}, bench, options.idleSeconds);
    // The idle measure runs inside the memory window. With the defaults, the 30 s idle falls
    // within the 300 s, and the run waits out the rest rather than adding 330 s.
    std::this_thread::sleep_until(rssFrom + std::chrono::seconds(options.rssSeconds));
    const long rssEnd = ResidentKiB(program->Pid());
    const long emptyEnd = ResidentKiB(emptyWindow->Pid());
    emptyWindow->Stop();

    Progress("token laid on -> serial shown");
    const PlacementFigures shown =
        SerialShownAfterPresent(bench, *token, *program, kSerial, options.placements, random);

    Progress("token laid on -> list row of an armed burn");
    const PlacementFigures burnt =
        BurnRowAfterPresent(bench, *token, *program, options.burns, random);
    // Stopped before the burn floor, which the table describes as an observer's burn.
    program->Stop();
    Progress("token laid on -> burnt by an observer (the floor)");
    const PlacementFigures burnFloor = BurnAfterPresent(bench, *token, options.burns, random);
    Progress("tamrek-ondrel-cli burn on two readers, and the placement cycle alone");
    // secondToken may be null. MeasureProductionLine then returns its empty figures.
    TokenSimulator* const lineTokens[2] = {token, secondToken};
    const LineFigures line = MeasureProductionLine(
        bench, lineTokens,
        (std::filesystem::path(Self()).parent_path() / "tamrek-ondrel-cli").string(),
        scratch + "/line", options.lineTokens);
    Progress("the same with tokens that answer each command " + std::to_string(kSlowTokenDelayMs) +
             " ms late");
    const LineFigures slowLine = MeasureProductionLine(
        bench, lineTokens,
        (std::filesystem::path(Self()).parent_path() / "tamrek-ondrel-cli").string(),
        scratch + "/line-slow", options.lineTokens, kSlowTokenDelayMs);

    g_tokenApi = {};
    UnloadTokenLibrary(library);
    // Removed only after every child that worked in the scratch folder has stopped.
    std::filesystem::remove_all(scratch);

    // Where the idle program's wake-ups come from, for the notes beside the table.
    for (const auto* idle : {&before, &after})
        for (const auto& [thread, perSecond] : idle->wakeupsByThread)
            Progress(std::string(idle == &before ? "before" : "after") +
                     " Connect, wake-ups per second of " + thread + ": " + Fixed(perSecond, 2));
    // pcsc_scan's idle is the floor for both the before and after figures.
    rows.push_back(IdleCpuRow("before Connect", before, scanIdle));
    rows.push_back(IdleCpuRow("after Connect", after, scanIdle));
    rows.push_back(ThreadsRow("before Connect", before, scanIdle));
    rows.push_back(ThreadsRow("after Connect", after, scanIdle));
    rows.push_back(WakeupsRow("before Connect", before));
    rows.push_back(WakeupsRow("after Connect", after));
    {
        const Summary s = Summarize(shown.share);
        // Met needs at least one sample, a median of at most 15 ms and a p95 of at most 40 ms.
        rows.push_back(
            TimingRow("Token laid on → serial in label 1006, the program's share after "
                      "pcscd reports it (ms); floor: read at once by an observer",
                      shown.share, readFloor.share, "p50 ≤ 15, p95 ≤ 40",
                      Met(s.n > 0 && s.p50 <= 15 && s.p95 <= 40)));
    }
    rows.push_back(
        TimingRow("Token laid on → pcscd reports it present (ms), for reference; "
                  "floor: the same while the program does not watch the reader",
                  shown.daemon, readFloor.daemon));
    {
        const Summary s = Summarize(burnt.share);
        rows.push_back(
            TimingRow("Token laid on with a burn armed → its row in the log list, the "
                      "program's share after pcscd reports it (ms); floor: verify + burn "
                      "at once by an observer",
                      burnt.share, burnFloor.share, "p50 ≤ 65, p95 ≤ 80",
                      Met(s.n > 0 && s.p50 <= 65 && s.p95 <= 80)));
    }
    // names and figures are parallel arrays, and i pairs each call with its timings. All of them
    // use the bare SELECT as the floor.
    const char* const names[] = {"CardReadSnAndTime", "CardVerify", "CardBurnSeed", "CardSetTime",
                                 "CardSeal"};
    const std::vector<double>* const figures[] = {&calls.read, &calls.verify, &calls.burn,
                                                  &calls.setTime, &calls.seal};
    for (int i = 0; i < 5; ++i)
        rows.push_back(TimingRow(
            std::string(names[i]) + " (ms); floor: context, connect, transaction, one SELECT",
            *figures[i], calls.bareSelect));
    for (size_t run = 0; run < startups.size(); ++run) {
        const StartupFigures& startup = startups[run];
        const Summary p = Summarize(startup.program), f = Summarize(startup.emptyWindow);
        rows.push_back(TimingRow("Start-up to window shown, run " + std::to_string(run + 1) +
                                     " of 3 (ms); floor: an empty Qt window",
                                 startup.program, startup.emptyWindow, "≤ 1.3× in 3 runs of 3",
                                 Met(p.n && f.n && p.p50 <= 1.3 * f.p50)));
    }
    {
        // Met when the program's median CPU time is at most twice that of the plain
        // read-and-split.
        const Summary p = Summarize(seeds.program), f = Summarize(seeds.plain);
        rows.push_back(TimingRow("LoadSeedFile, " + std::to_string(options.seedLines) +
                                     " lines (CPU ms); floor: read + split + std::map insert",
                                 seeds.program, seeds.plain, "≤ 2×",
                                 Met(p.n && f.n && p.p50 <= 2 * f.p50)));
    }
    // Built directly. The samples column holds the number of successful attempts, while the
    // failures appear in the measure's text.
    rows.push_back(
        {"Tokens per minute, tamrek-ondrel-cli burn --random on two readers, each token "
         "lifted once its attempt is logged (" +
             std::to_string(line.failed) + " failed); floor: the simulator's placement cycle alone",
         Fixed(line.tokensPerMinute, 1), Fixed(line.floorPerMinute, 1),
         Ratio(line.tokensPerMinute, line.floorPerMinute), "–", std::to_string(line.share.size()),
         "–", ""});
    rows.push_back(
        {"The same with tokens that answer each command " + std::to_string(kSlowTokenDelayMs) +
             " ms late, where attempts on the two readers overlap (" +
             std::to_string(slowLine.failed) + " failed); floor: the placement cycle alone",
         Fixed(slowLine.tokensPerMinute, 1), Fixed(slowLine.floorPerMinute, 1),
         Ratio(slowLine.tokensPerMinute, slowLine.floorPerMinute), "–",
         std::to_string(slowLine.share.size()), "–", ""});
    {
        // The three calls of a burn (read, verify, burn), median beside median.
        std::vector<double> libraryShare;
        // Sums the three calls of the same round, up to the shortest vector. For example, read 1.2
        // + verify 3.0 + burn 8.5 gives 12.7 ms.
        for (size_t i = 0;
             i < calls.read.size() && i < calls.verify.size() && i < calls.burn.size(); ++i)
            libraryShare.push_back(calls.read[i] + calls.verify[i] + calls.burn[i]);
        rows.push_back(
            TimingRow("tamrek-ondrel-cli burn: token reported present → its attempt "
                      "logged (ms); floor: CardReadSnAndTime + CardVerify + "
                      "CardBurnSeed",
                      line.share, libraryShare));
    }
    // With slow tokens an attempt outlasts the placement cycle: attempts that waited for each
    // other would show here as a share of about two attempts.
    rows.push_back(
        TimingRow("The same with the slow tokens: token reported present → its attempt "
                  "logged (ms)",
                  slowLine.share, {}));
    // For example, 300 s gives "5.0 min".
    const std::string minutes = Fixed(options.rssSeconds / 60.0, 1) + " min";
    // The KiB figures are divided by 1024, so 51200 KiB shows as 50.0. "2" is the two samples
    // taken of each process.
    rows.push_back({"RSS after " + minutes + " idle, both loops (MiB); floor: an empty Qt window",
                    Fixed(rssEnd / 1024.0, 1), Fixed(emptyEnd / 1024.0, 1), Ratio(rssEnd, emptyEnd),
                    "–", "2", "–", ""});
    // Met only when the first sample is known and the end shows no growth.
    rows.push_back({"RSS growth over " + minutes + " idle (KiB)", std::to_string(rssEnd - rssStart),
                    std::to_string(emptyEnd - emptyStart), "–", "–", "2", "0",
                    Met(rssStart > 0 && rssEnd <= rssStart)});

    const std::string table = MarkdownTable(rows);
    std::fputs(table.c_str(), stdout);
    // The table is already on stdout when writing the file fails, yet the run still returns 1.
    if (!options.out.empty()) {
        std::ofstream out(options.out);
        out << table;
        if (!out) {
            std::fprintf(stderr, "benchmark: cannot write %s\n", options.out.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The helper modes are checked before option parsing, because Run starts this binary with
    // these flags.
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
        return RunWindowHelper(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], "--empty-window") == 0)
        return RunWindowHelper(argc, argv, true);

    Options options;
    // An unknown option or a missing value prints the usage and returns 2. atoi gives 0 for text
    // that is not a number, so the clamps apply: "--idle-seconds x" becomes 5.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--idle-seconds" && hasValue) {
            options.idleSeconds = std::max(5, std::atoi(argv[++i]));
        } else if (arg == "--rss-seconds" && hasValue) {
            options.rssSeconds = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--line-tokens" && hasValue) {
            options.lineTokens = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--placements" && hasValue) {
            options.placements = std::max(1, std::atoi(argv[++i]));
            // For example, --placements 8 lowers burns to 8, while 40 leaves it at 20.
            options.burns = std::min(options.burns, options.placements);
        } else {
            std::fprintf(stderr,
                         "usage: ondrel_benchmark [--out FILE] [--idle-seconds N] "
                         "[--rss-seconds N] [--placements N] [--line-tokens N]\n");
            return 2;
        }
    }
    // With SIGPIPE ignored, writing to a child that has gone makes Send return false.
    signal(SIGPIPE, SIG_IGN);  // a child that went away must not end the benchmark
    return Run(options);
}
