// The production line: every token laid on any of its readers is burnt once, through the window's
// own burn procedure and records (journal, verify and burn, log line, CSV row), each with the seed
// the line chooses for it, and added to the exports as soon as it is burnt.
//
// One watch per reader, on a thread of its own, waits for tokens and reads them; the attempts
// themselves run one at a time across the readers. The token library's calls are serialised by
// the token lock anyway (a vendor library need not be safe for calls from several threads), and
// the records an attempt writes (the journal entry cut back after its CSV row, the CSV file's
// header and its removal when an attempt created it and failed) rely on no other attempt writing
// between them. What runs side by side is the waiting and reading on the other readers.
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
    // cannot be written; the attempt under way always finishes. The exit code.
    int Run(const std::function<bool()>& interrupted);

  private:
    struct Station;
    void Watch(Station& station);
    void Burn(Station& station);
    bool Export(const std::u16string& serial, const std::u16string& seedField);
    void Stop();

    const LineSettings settings_;
    LineReport& report_;
    PskcWriter* pskc_;
    GraphJsonWriter* graph_;
    std::ostream& err_;
    std::vector<std::unique_ptr<Station>> stations_;

    std::mutex attemptLock_;  // one attempt at a time across the readers
    std::atomic<bool> stop_{false};
    std::atomic<bool> exportFailed_{false};
    std::mutex stopLock_;
    std::condition_variable stopped_;
};
