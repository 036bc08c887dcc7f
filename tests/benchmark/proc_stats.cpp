/*
 * Reads per-process and per-thread figures from /proc. CPU time comes two ways: as clock ticks
 * from stat and as run time from each task's schedstat. Context switches and thread names come
 * from each task's status, and resident size from the process status. A process that has gone
 * shows up as -1 or an incomplete snapshot rather than an exception, since the directory walks use
 * the error_code overload. ThreadCounter polls the bench's daemon on its own thread from
 * construction until destruction.
 */
#include "tests/benchmark/proc_stats.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/token_bench.h"

namespace {

std::string ProcPath(pid_t pid, const std::string& file) {
    return "/proc/" + std::to_string(pid) + "/" + file;
}

// The value of a "Name:" line of a status file; empty when there is none.
std::string StatusField(const std::string& path, const std::string& name) {
    // Matches the field name followed directly by a colon and returns the rest unchanged, leading
    // whitespace included; numeric callers rely on sto* skipping it.
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0) return line.substr(name.size() + 1);
    return {};
}

}  // namespace

namespace {

// User + system time of a process in seconds, exited threads included; -1 when gone.
double ProcessTickSeconds(pid_t pid) {
    std::ifstream stat(ProcPath(pid, "stat"));
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // After "pid (comm)": state is field 3, utime field 14, stime field 15.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // The last ')' is used because comm can contain ')' and blanks; two characters after it, field
    // 3 begins.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = std::stoull(field);
        if (number == 15) stime = std::stoull(field);
    }
    // Ticks to seconds: with 100 ticks per second, utime 250 plus stime 50 gives 3.0.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::map<long, ThreadSwitches> ContextSwitchesByThread(pid_t pid) {
    std::map<long, ThreadSwitches> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid, "task"), error)) {
        const std::string status = task.path().string() + "/status";
        ThreadSwitches thread;
        bool any = false;
        for (const char* name : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"}) {
            const std::string value = StatusField(status, name);
            if (value.empty()) continue;
            thread.switches += std::stoll(value);
            any = true;
        }
        // A task that vanished after listing yields no fields and is skipped.
        if (!any) continue;
        thread.name = StatusField(status, "Name");
        thread.name.erase(0, thread.name.find_first_not_of(" \t"));
        threads[std::stol(task.path().filename().string())] = thread;
    }
    return threads;
}

long long ContextSwitches(pid_t pid) {
    const std::map<long, ThreadSwitches> threads = ContextSwitchesByThread(pid);
    long long switches = 0;
    for (const auto& [id, thread] : threads) switches += thread.switches;
    // -1 when no thread could be read, which is taken to mean the process is gone.
    return threads.empty() ? -1 : switches;
}

CpuSnapshot TakeCpuSnapshot(const std::vector<pid_t>& processes) {
    CpuSnapshot snapshot;
    snapshot.complete = true;
    for (pid_t pid : processes) {
        const double ticks = ProcessTickSeconds(pid);
        if (ticks < 0) snapshot.complete = false;
        // A gone process adds nothing to the sum but marks the snapshot incomplete.
        snapshot.tickSeconds += std::max(ticks, 0.0);
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid, "task"), error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            unsigned long long ns = 0;
            if (schedstat >> ns) snapshot.threadNs[std::stol(task.path().filename().string())] = ns;
        }
    }
    return snapshot;
}

double CpuSecondsBetween(const CpuSnapshot& first, const CpuSnapshot& second, bool threadsEnded) {
    if (!first.complete || !second.complete) return -1;
    bool allLived = !threadsEnded;
    for (const auto& [tid, ns] : first.threadNs) allLived = allLived && second.threadNs.count(tid);
    // Falls back to the ticks when a thread of the first snapshot is missing or threads came and
    // went.
    if (!allLived) return second.tickSeconds - first.tickSeconds;
    unsigned long long ns = 0;
    // New threads count from zero: first {1: 100, 2: 50} and second {1: 300, 2: 50, 3: 20} give
    // 220 ns.
    for (const auto& [tid, now] : second.threadNs) {
        const auto before = first.threadNs.find(tid);
        ns += now - (before == first.threadNs.end() ? 0 : before->second);
    }
    return static_cast<double>(ns) / 1e9;
}

long ResidentKiB(pid_t pid) {
    const std::string value = StatusField(ProcPath(pid, "status"), "VmRSS");
    return value.empty() ? -1 : std::stol(value);
}

ThreadCounter::ThreadCounter(const TokenBench& bench) : bench_(bench) {
    // Seeded before the watcher starts, so Highest has a value at once. The watcher then polls
    // every 20 ms and keeps the maximum, so a lower reading never lowers it.
    highest_ = bench_.HighestDaemonThreadNumber();
    watcher_ = std::thread([this] {
        while (!stop_.load()) {
            highest_ = std::max(highest_.load(), bench_.HighestDaemonThreadNumber());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

ThreadCounter::~ThreadCounter() {
    stop_ = true;
    // Joins before the object, and the bench reference it holds, go away.
    watcher_.join();
}
