// What the benchmark reads about other processes from /proc.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The CPU time of some processes at one moment, counted two ways: the processes' clock ticks
// (exited threads included, in steps of 10 ms) and each live thread's run time in nanoseconds.
struct CpuSnapshot {
    bool complete = false;  // every process was there
    double tickSeconds = 0;
    std::map<long, unsigned long long> threadNs;  // by thread id
};
CpuSnapshot TakeCpuSnapshot(const std::vector<pid_t>& processes);
// CPU seconds from one snapshot to a later one: the threads' own run times when every thread of
// the first lived to the second and none came and went between (threadsEnded false), else the
// clock ticks. -1 when a snapshot is incomplete.
double CpuSecondsBetween(const CpuSnapshot& first, const CpuSnapshot& second, bool threadsEnded);
// Context switches of all live threads of a process (voluntary and not), each one a wake-up of
// that thread; -1 when gone.
long long ContextSwitches(pid_t pid);
// The same per live thread, by thread id, with the thread's name.
struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};
std::map<long, ThreadSwitches> ContextSwitchesByThread(pid_t pid);
// Resident set size in KiB; -1 when gone.
long ResidentKiB(pid_t pid);
class TokenBench;

// Follows the thread numbers of the bench's daemon, alone in its PID namespace: numbers there
// are handed out one after the other, so the highest number seen grows by one for every thread
// the daemon creates, even for threads that end between two looks.
class ThreadCounter {
  public:
    explicit ThreadCounter(const TokenBench& bench);
    ~ThreadCounter();
    ThreadCounter(const ThreadCounter&) = delete;
    ThreadCounter& operator=(const ThreadCounter&) = delete;

    // The highest thread number seen so far.
    long Highest() const { return highest_.load(); }

  private:
    const TokenBench& bench_;
    std::atomic<long> highest_{-1};
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};
