// The production line: every token laid on any of its readers is burnt once, through the window's
// own burn procedure and records (journal, verify and burn, log line, CSV row), each with the seed
// the line chooses for it, and added to the exports as soon as it is burnt.
//
// One watch per reader, on a thread of its own, waits for tokens, reads them and runs their
// attempts: attempts on different readers run side by side. How far they overlap in the token
// library is the token lock's to say (token/token_library.h): a library that takes readers side
// by side, as ours does, gets a lock per reader, so that only the calls to one token are kept
// from interleaving; any other library, a vendor's above all, gets one lock for the whole
// program, and the attempts then take turns at each call. The line itself serialises what its
// attempts share: the exports and the report of an attempt are written together, in the order
// the attempts ended, and with a count no attempt starts unless done and under way together
// stay below it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/line_report.h"
#include "exports/graph_json_writer.h"
#include "exports/pskc_writer.h"

struct LineSettings {
    std::vector<std::u16string> readers;
    // kMap: the seed file loaded into the seed map; kLibrary: the seed library chosen.
    enum class Seeds { kRandom, kFixed, kMap, kLibrary } seeds = Seeds::kRandom;
    std::u16string seed;  // kFixed: the seed as typed
    int count = 0;        // successes to end at; 0: until interrupted
    std::u16string csv;   // empty: no CSV file
    int interval = 30;    // the tokens' time step, for the exports
    std::string upn;      // the user the exports name, may be empty
};

class ProductionLine {
  public:
    // The exports, created by the caller; null when not asked for.
    ProductionLine(LineSettings settings, LineReport& report, PskcWriter* pskc,
                   GraphJsonWriter* graph, std::ostream& err);
    ~ProductionLine();
    ProductionLine(const ProductionLine&) = delete;
    ProductionLine& operator=(const ProductionLine&) = delete;

    // Runs until the count is reached, interrupted() says so (asked now and then), or an export
    // cannot be written; every attempt under way finishes and is recorded. The exit code.
    int Run(const std::function<bool()>& interrupted);

  private:
    struct Station;
    void Watch(Station& station);
    // Waits until an attempt may start without going beyond the count; false at stop.
    bool TakeTurn(bool& waited);
    // An attempt that did not start, or one that ended and succeeded or not.
    void GiveBackTurn(bool started, bool success);
    void Burn(Station& station);
    bool Export(const std::u16string& serial, const std::u16string& seedField);
    void Stop();

    const LineSettings settings_;
    LineReport& report_;
    PskcWriter* pskc_;
    GraphJsonWriter* graph_;
    std::ostream& err_;
    std::vector<std::unique_ptr<Station>> stations_;

    // The exports and the report: one attempt's entries together, in the order attempts ended.
    std::mutex recordLock_;
    // Attempts under way and successes, for the count; a watch waiting for its turn waits on
    // turnFreed_, woken when an attempt ends and at stop.
    std::mutex turnLock_;
    std::condition_variable turnFreed_;
    std::atomic<int> underWay_{0};
    std::atomic<int> succeeded_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> exportFailed_{false};
    std::mutex stopLock_;
    std::condition_variable stopped_;
};
