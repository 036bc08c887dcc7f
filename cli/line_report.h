// What the production line tells its operator: a line per attempt, in the order the attempts
// ended, and on a terminal one status line below them that is redrawn after each; or, for
// scripts, one JSON object per attempt on a line of its own.
#pragma once

#include <chrono>
#include <ctime>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct AttemptLine {
    std::time_t time = 0;
    std::string reader;
    std::string serial;  // empty when no token answered
    bool success = false;
    std::string message;  // the burn's messages, joined; empty for a plain success
};

class LineReport {
  public:
    enum class Form { kLines, kLinesWithStatus, kJson };
    LineReport(std::ostream& out, Form form, std::vector<std::string> readers);

    // Counts the attempt and writes its line (and the status line below it).
    void Attempt(const AttemptLine& attempt);
    // The status line's last state stays on screen: the next output starts on a line of its own.
    void Finish();

    int Done() const;
    int Failed() const;

    // The texts, for the tests.
    static std::string Text(const AttemptLine& attempt);
    static std::string Json(const AttemptLine& attempt, int done, int failed);

  private:
    void DrawStatus();

    mutable std::mutex mutex_;
    std::ostream& out_;
    const Form form_;
    // The rate counts from the first token burnt: the time before it is the operator's.
    std::chrono::steady_clock::time_point firstDone_;
    std::vector<std::string> readers_;
    std::vector<int> doneAt_, failedAt_;
    int done_ = 0;
    int failed_ = 0;
    bool statusShown_ = false;
};
