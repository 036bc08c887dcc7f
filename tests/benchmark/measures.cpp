/*
 * Runs the benchmark's measurements of the program beside their floors and returns them as sample
 * vectors, in milliseconds or percent. The placement measures share one pattern. PlaceAtRandom
 * lays the simulated token on while an observer thread waits for the daemon's report. The end time
 * then comes either from the window helper's stdout lines ('serial', 'row', 'shown') or from
 * direct token-library calls. All stamps use MonotonicNs, the clock the window helper also stamps
 * with, so times from both processes can be subtracted. Each placement loop lifts the token before
 * the next placement.
 */
#include "tests/benchmark/measures.h"

#include <winscard.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "app/qt/qt_text.h"
#include "seeds/base32.h"
#include "seeds/seed_source.h"
#include "tests/benchmark/proc_stats.h"
#include "tests/support/token_bench.h"
#include "token/token_library.h"
#include "tokenlib/protocol.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The key that the simulated tokens start with.
const char kCustomerKey[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";
// The seed that the program burns.
const char kSeed[] = "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";

// Milliseconds elapsed since a MonotonicNs stamp; a start 2,500,000 ns back gives 2.5.
double MsSince(long long startNs) {
    return static_cast<double>(MonotonicNs() - startNs) / 1e6;
}

// "NS TEXT" of a serial line.
bool ParseSerialLine(const std::string& rest, long long& ns, std::string& text) {
    // Only the first blank separates the stamp from the text, so any further blanks stay part of
    // the text.
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) return false;
    ns = std::stoll(rest.substr(0, blank));
    text = rest.substr(blank + 1);
    return true;
}

// Waits for label 1006 to show `serial`; its time, or 0 when it does not come.
long long WaitShown(ChildProcess& program, const std::string& serial) {
    // Lines with other text are skipped, and the loop ends only on a match or when Expect fails
    // within its 5000 wait. An empty `serial` therefore waits for the label to be cleared.
    std::string rest, text;
    long long ns = 0;
    while (program.Expect("serial", rest, 5000))
        if (ParseSerialLine(rest, ns, text) && text == serial) return ns;
    return 0;
}

// A lift counts only when the simulator lifts the token and the bench then sees reader 0 without a
// card.
bool Lift(TokenBench& bench, TokenSimulator& token) {
    return token.Lift() && bench.WaitCard(0, false);
}

// When a placement was made and when the daemon reported it; 0 when it did not happen.
struct Placement {
    long long placed = 0;
    long long present = 0;
};

// Lays the token on at a random moment and returns when the daemon has reported it present;
// `after` runs on the observer's thread right after that report.
template <typename After>
Placement PlaceAtRandom(TokenBench& bench, TokenSimulator& token, std::mt19937& random,
                        After after) {
    std::uniform_int_distribution<int> offset(0, 100);  // two passes of either loop
    Placement placement;
    long long present = 0;
    // The observer starts before the sleep, so it is already waiting when the token comes.
    // `present` is written on its thread and read only after join, which orders the two accesses.
    std::thread observer([&] {
        if (bench.WaitCard(0, true)) {
            present = MonotonicNs();
            after();
        }
    });
    // The observer waits for the change before the token comes.
    std::this_thread::sleep_for(100ms + std::chrono::milliseconds(offset(random)));
    // `placed` is stamped before Place, so the daemon figure includes the whole placement call.
    const long long placed = MonotonicNs();
    const bool ok = token.Place();
    observer.join();
    // A failed Place or a missing report leaves both stamps at 0, which callers treat as no
    // placement.
    if (ok && present != 0) placement = {placed, present};
    return placement;
}

// Times a whole bare PC/SC round trip, setup and teardown included. Returns -1 only when no
// context can be established, and sets ok only when the SELECT answers 90 00.
double BareSelectMs(const std::string& reader, bool& ok) {
    const long long start = MonotonicNs();
    ok = false;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return -1;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    if (SCardConnect(context, reader.c_str(), SCARD_SHARE_SHARED,
                     SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol) == SCARD_S_SUCCESS) {
        if (SCardBeginTransaction(card) == SCARD_S_SUCCESS) {
            // SELECT by name: P1 0x04, P2 0x00, then the AID length as Lc, followed by the AID
            // bytes.
            std::vector<uint8_t> select = {token_protocol::kClaIso, token_protocol::kInsSelect,
                                           0x04, 0x00,
                                           static_cast<uint8_t>(sizeof token_protocol::kAid)};
            select.insert(select.end(), std::begin(token_protocol::kAid),
                          std::end(token_protocol::kAid));
            // Room for 256 data bytes plus the two status bytes.
            uint8_t response[258];
            DWORD length = sizeof response;
            // The PCI has to match the protocol that SCardConnect negotiated.
            const SCARD_IO_REQUEST* pci =
                protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
            ok = SCardTransmit(card, pci, select.data(), static_cast<DWORD>(select.size()), nullptr,
                               response, &length) == SCARD_S_SUCCESS &&
                 length >= 2 && response[length - 2] == 0x90 && response[length - 1] == 0x00;
            SCardEndTransaction(card, SCARD_LEAVE_CARD);
        }
        SCardDisconnect(card, SCARD_LEAVE_CARD);
    }
    SCardReleaseContext(context);
    return MsSince(start);
}

}  // namespace

// CPU time this thread has used, in ms; it does not grow while the thread sleeps or blocks.
double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Nanoseconds on CLOCK_MONOTONIC, the clock the window helper stamps its lines with.
long long MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Samples CPU at the end of stretches of about five seconds and sums them. When a process ends
// midway, the function returns early and the figures keep their -1 defaults.
IdleFigures MeasureIdle(const std::vector<pid_t>& processes, const TokenBench& bench, int seconds) {
    IdleFigures figures;
    ThreadCounter threads(bench);
    std::this_thread::sleep_for(1s);  // the counter has looked a few times
    const long threadsBefore = threads.Highest();
    const auto start = Clock::now();
    const CpuSnapshot first = TakeCpuSnapshot(processes);
    const auto threadsAtStart = ContextSwitchesByThread(processes.front());
    const long long switchesBefore = ContextSwitches(processes.front());
    CpuSnapshot last = first;
    long threadsLast = threadsBefore;
    auto lastAt = start;
    double cpu = 0;
    // For example, 13 seconds gives 2 stretches, ending at start+6 s and start+13 s, because the
    // seconds are divided as integers; anything under 10 seconds gives a single stretch.
    const int stretches = std::max(1, seconds / 5);
    for (int i = 1; i <= stretches; ++i) {
        std::this_thread::sleep_until(start + std::chrono::seconds(seconds) * i / stretches);
        const CpuSnapshot now = TakeCpuSnapshot(processes);
        const long threadsNow = threads.Highest();
        const auto at = Clock::now();
        // Threads the daemon created may have ended again: then only the ticks count them all.
        const double used = CpuSecondsBetween(last, now, threadsNow != threadsLast);
        if (used < 0) return figures;  // a process ended
        // Percent of one core for this stretch: 1.2 CPU seconds over 5 s gives 24.
        figures.stretches.push_back(100.0 * used /
                                    std::chrono::duration<double>(at - lastAt).count());
        cpu += used;
        last = now;
        threadsLast = threadsNow;
        lastAt = at;
    }
    figures.seconds = std::chrono::duration<double>(lastAt - start).count();
    figures.percent = 100.0 * cpu / figures.seconds;
    // Counted by the thread-number watcher, so threads that started and ended inside the stretch
    // are included.
    figures.threadsCreated = threadsLast - threadsBefore;
    // Threads that ended meanwhile take their switches with them: a count from below.
    const long long switchesAfter = ContextSwitches(processes.front());
    // Left at -1 when the process could not be read at either end or the count went down.
    if (switchesBefore >= 0 && switchesAfter >= switchesBefore)
        figures.wakeupsPerSecond = double(switchesAfter - switchesBefore) / figures.seconds;
    // Only threads present at both ends get a rate. The inner `start` shadows the clock start here
    // and holds that thread's earlier count.
    for (const auto& [id, thread] : ContextSwitchesByThread(processes.front()))
        if (auto start = threadsAtStart.find(id); start != threadsAtStart.end())
            figures.wakeupsByThread.emplace_back(
                thread.name + " (" + std::to_string(id) + ")",
                double(thread.switches - start->second.switches) / figures.seconds);
    return figures;
}

// Each round places the token, waits for the serial in the label, and records both gaps, then
// lifts the token and waits for the label to empty. A failed lift or a label that never clears
// ends the loop early, so fewer than `placements` samples can come back.
PlacementFigures SerialShownAfterPresent(TokenBench& bench, TokenSimulator& token,
                                         ChildProcess& program, const std::string& serial,
                                         int placements, std::mt19937& random) {
    PlacementFigures figures;
    for (int i = 0; i < placements; ++i) {
        const Placement placement = PlaceAtRandom(bench, token, random, [] {});
        const long long shown = WaitShown(program, serial);
        if (placement.present == 0 || shown == 0) {
            std::fprintf(stderr, "benchmark: placement %d was not shown\n", i + 1);
        } else {
            figures.daemon.push_back(double(placement.present - placement.placed) / 1e6);
            // A negative gap, where the window stamped before the observer did, counts as 0.
            figures.share.push_back(std::max(0.0, double(shown - placement.present) / 1e6));
        }
        if (!Lift(bench, token) || WaitShown(program, "") == 0) break;
    }
    return figures;
}

// Arms a burn through the helper's 'arm' command before each placement. Arming must report 'Stop'
// as the button text, or the run stops.
PlacementFigures BurnRowAfterPresent(TokenBench& bench, TokenSimulator& token,
                                     ChildProcess& program, int placements, std::mt19937& random) {
    PlacementFigures figures;
    std::string rest;
    for (int i = 0; i < placements; ++i) {
        if (!program.Send("arm " + std::string(kSeed)) || !program.Expect("armed", rest, 10000) ||
            rest != "Stop") {
            std::fprintf(stderr, "benchmark: burn %d could not be armed\n", i + 1);
            break;
        }
        const Placement placement = PlaceAtRandom(bench, token, random, [] {});
        long long row = 0;
        // The row line is 'row NS COUNT'; only the stamp before the first blank is kept.
        if (program.Expect("row", rest, 5000)) row = std::stoll(rest.substr(0, rest.find(' ')));
        if (placement.present == 0 || row == 0) {
            std::fprintf(stderr, "benchmark: burn %d left no row\n", i + 1);
        } else {
            figures.daemon.push_back(double(placement.present - placement.placed) / 1e6);
            figures.share.push_back(std::max(0.0, double(row - placement.present) / 1e6));
        }
        if (!Lift(bench, token) || WaitShown(program, "") == 0) break;
    }
    return figures;
}

PlacementFigures BurnAfterPresent(TokenBench& bench, TokenSimulator& token, int placements,
                                  std::mt19937& random) {
    // Uses reader 0, the reader WaitCard watches; at least one reader is expected.
    const std::string reader = bench.ReaderNames()[0];
    PlacementFigures figures;
    unsigned char seed[20];
    // A fixed 20-byte seed, 3, 10, 17 and so on, so every burn writes the same bytes.
    for (size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(7 * i + 3);
    for (int i = 0; i < placements; ++i) {
        int result = -1;
        long long burnt = 0;
        // Verify and burn run on the observer's thread right after the report, so `share` is the
        // time of both calls. `result` stays -1 when the report never came.
        const Placement placement = PlaceAtRandom(bench, token, random, [&] {
            result = g_tokenApi.CardVerify(reader.c_str(), kCustomerKey);
            if (result == 0)
                result =
                    g_tokenApi.CardBurnSeed(reader.c_str(), kCustomerKey, seed, int(sizeof seed));
            burnt = MonotonicNs();
        });
        if (placement.present == 0 || result != 0) {
            std::fprintf(stderr, "benchmark: floor burn %d failed (%d)\n", i + 1, result);
        } else {
            figures.daemon.push_back(double(placement.present - placement.placed) / 1e6);
            // `burnt` is stamped after `present` on the same thread, so no clamp is needed.
            figures.share.push_back(double(burnt - placement.present) / 1e6);
        }
        if (!Lift(bench, token)) break;
    }
    return figures;
}

PlacementFigures SerialReadAfterPresent(TokenBench& bench, TokenSimulator& token, int placements,
                                        std::mt19937& random) {
    const std::string reader = bench.ReaderNames()[0];
    PlacementFigures figures;
    for (int i = 0; i < placements; ++i) {
        int result = -1;
        long long read = 0;
        // The read runs on the observer's thread right after the report, so `share` is the time of
        // that single library call.
        const Placement placement = PlaceAtRandom(bench, token, random, [&] {
            char serial[32] = {}, clock[64] = {};
            int serialLength = 32, clockLength = 64;
            result = g_tokenApi.CardReadSnAndTime(reader.c_str(), serial, &serialLength, clock,
                                                  &clockLength);
            read = MonotonicNs();
        });
        if (placement.present == 0 || result != 0) {
            std::fprintf(stderr, "benchmark: floor placement %d was not read (%d)\n", i + 1,
                         result);
        } else {
            figures.daemon.push_back(double(placement.present - placement.placed) / 1e6);
            figures.share.push_back(double(read - placement.present) / 1e6);
        }
        if (!Lift(bench, token)) break;
    }
    return figures;
}

// Each round times a bare SELECT, then the library calls in a fixed order. Through the && chain, a
// failed call skips the rest of the round, so the vectors can end up with different lengths.
LibraryFigures MeasureLibraryCalls(const std::string& reader, TokenSimulator& token, int rounds) {
    LibraryFigures figures;
    const char* name = reader.c_str();
    unsigned char seed[20];
    for (size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(3 * i + 1);
    // Times one call and keeps the time only when it returns 0; the returned boolean lets each
    // round chain on success.
    auto timed = [&](std::vector<double>& into, auto call) {
        const long long start = MonotonicNs();
        const int result = call();
        const double ms = MsSince(start);
        if (result == 0) into.push_back(ms);
        return result == 0;
    };
    const TokenApi& api = g_tokenApi;
    for (int round = 0; round < rounds; ++round) {
        bool selected = false;
        const double bare = BareSelectMs(reader, selected);
        if (selected) figures.bareSelect.push_back(bare);
        char serial[32] = {}, clock[64] = {};
        int serialLength = 32, clockLength = 64;
        bool ok = timed(figures.read, [&] {
            return api.CardReadSnAndTime(name, serial, &serialLength, clock, &clockLength);
        });
        ok = ok && timed(figures.verify, [&] { return api.CardVerify(name, kCustomerKey); });
        ok = ok && timed(figures.burn, [&] {
                 return api.CardBurnSeed(name, kCustomerKey, seed, int(sizeof seed));
             });
        // An untimed CardVerify before SetTime and Seal, as before Burn, so only the write call
        // itself is timed.
        ok = ok && api.CardVerify(name, kCustomerKey) == 0;
        ok = ok && timed(figures.setTime, [&] {
                 return api.CardSetTime(name, kCustomerKey, "2030/01/02/03/04/05");
             });
        ok = ok && api.CardVerify(name, kCustomerKey) == 0;
        ok = ok && timed(figures.seal, [&] { return api.CardSeal(name, kCustomerKey); });
        // Resets the simulator's seal so the next round can seal again.
        ok = ok && token.Set("sealed", "0");
        if (!ok || !selected) std::fprintf(stderr, "benchmark: library round %d failed\n", round);
    }
    return figures;
}

// Launches this executable as a window helper in each mode, alternating per round. Measures from
// just before the launch to the helper's 'shown' stamp; a start of 1,000,000,000 and a shown of
// 1,250,000,000 give 250 ms.
StartupFigures MeasureStartup(const std::string& self, const std::string& folder, int rounds) {
    StartupFigures figures;
    auto once = [&](const char* mode, std::vector<double>& into) {
        const long long start = MonotonicNs();
        auto child = ChildProcess::Start({self, mode}, folder);
        std::string rest;
        if (child && child->Expect("shown", rest, 10000))
            into.push_back(static_cast<double>(std::stoll(rest) - start) / 1e6);
        else
            std::fprintf(stderr, "benchmark: %s did not show\n", mode);
    };
    for (int round = 0; round < rounds; ++round) {
        once("--window", figures.program);
        once("--empty-window", figures.emptyWindow);
    }
    return figures;
}

// Writes one seed file, then each round loads it through LoadSeedFile and parses it again with a
// bare loop, both timed in thread CPU. A round counts only when every line ended up in the map.
SeedFileFigures MeasureSeedFile(const std::string& folder, int lines, int rounds) {
    SeedFileFigures figures;
    const std::string path = folder + "/seeds.txt";
    {
        // The fixed generator seed makes the file the same on every run. The keys are consecutive
        // numbers, so they are distinct and a full read yields exactly `lines` entries.
        std::mt19937 random(7);
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            uint8_t seed[20];
            for (uint8_t& byte : seed) byte = static_cast<uint8_t>(random());
            file << 41720310000000LL + i << ' ' << Base32Encode(seed, sizeof seed) << '\n';
        }
    }
    // Converted once, outside the timed part.
    const QString wide = QString::fromStdString(path);
    // CPU time of this thread: the reading's own cost, whatever else the machine runs.
    for (int round = 0; round < rounds; ++round) {
        {
            // g_seedMap is shared, so clearing, loading and counting all happen under its lock.
            std::lock_guard<std::mutex> lock(g_seedLock);
            g_seedMap.clear();  // emptying an earlier map is not the reading's cost
            const double start = ThreadCpuMs();
            const bool opened = LoadSeedFile(FromQString(wide));
            const double ms = ThreadCpuMs() - start;
            if (opened && g_seedMap.size() == size_t(lines))
                figures.program.push_back(ms);
            else
                std::fprintf(stderr, "benchmark: LoadSeedFile read %zu entries\n",
                             g_seedMap.size());
        }
        std::map<std::string, std::string> plain;
        const double start = ThreadCpuMs();
        std::ifstream file(path, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            // Drops a trailing CR, so the plain parse also handles CRLF lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) plain[line.substr(0, blank)] = line.substr(blank + 1);
        }
        const double ms = ThreadCpuMs() - start;
        if (plain.size() == size_t(lines)) figures.plain.push_back(ms);
    }
    // Leaves the shared map empty and removes the file.
    std::lock_guard<std::mutex> lock(g_seedLock);
    g_seedMap.clear();
    std::remove(path.c_str());
    return figures;
}
