/*
 * Counts and formats the burn attempts that the readers' watch threads report. Attempt updates the
 * totals and per-reader counts under one mutex. It then writes either a JSON line or a text line,
 * followed on a terminal by a redrawn status line. Finish moves past the last status line. Text
 * and Json only build strings and touch no state.
 */
#include "cli/line_report.h"

#include <cstdio>

#include "exports/text_escape.h"

namespace {

// Local time of the attempt. The 32-byte buffer holds both formats used; the longer one, with its
// zone offset, is 24 characters.
std::string Clock(std::time_t time, const char* format) {
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &time);
#else
    localtime_r(&time, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

}  // namespace

// doneAt_ and failedAt_ start with one zeroed counter per reader, indexed like readers_.
LineReport::LineReport(std::ostream& out, Form form, std::vector<std::string> readers)
    : out_(out),
      form_(form),
      readers_(std::move(readers)),
      doneAt_(readers_.size()),
      failedAt_(readers_.size()) {}

std::string LineReport::Text(const AttemptLine& attempt) {
    std::string line = Clock(attempt.time, "%H:%M:%S") + "  " + attempt.reader + "  " +
                       (attempt.serial.empty() ? "-" : attempt.serial) + "  " +
                       (attempt.success ? "Success" : "fail");
    if (!attempt.message.empty()) line += ": " + attempt.message;
    return line;
}

std::string LineReport::Json(const AttemptLine& attempt, int done, int failed) {
    return "{\"time\":\"" + Clock(attempt.time, "%Y-%m-%dT%H:%M:%S%z") + "\",\"reader\":\"" +
           JsonEscaped(attempt.reader) + "\",\"serial\":\"" + JsonEscaped(attempt.serial) +
           "\",\"result\":\"" + (attempt.success ? "success" : "failure") + "\",\"message\":\"" +
           JsonEscaped(attempt.message) + "\",\"done\":" + std::to_string(done) +
           ",\"failed\":" + std::to_string(failed) + "}";
}

void LineReport::Attempt(const AttemptLine& attempt) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An attempt from a reader not in the list counts only in the totals.
    for (size_t i = 0; i < readers_.size(); ++i) {
        if (readers_[i] != attempt.reader) continue;
        ++(attempt.success ? doneAt_[i] : failedAt_[i]);
    }
    ++(attempt.success ? done_ : failed_);
    // The first success starts the rate clock.
    if (attempt.success && done_ == 1) firstDone_ = std::chrono::steady_clock::now();
    if (form_ == Form::kJson) {
        out_ << Json(attempt, done_, failed_) << "\n" << std::flush;
        return;
    }
    // The attempt's line takes the status line's place, and the status line comes below it.
    if (statusShown_) out_ << "\r\x1b[K";
    out_ << Text(attempt) << "\n";
    if (form_ == Form::kLinesWithStatus) DrawStatus();
    out_ << std::flush;
}

void LineReport::DrawStatus() {
    // Example: 11 tokens done 5 minutes after the first gives (11 - 1) / 5 = 2.0 tokens per
    // minute. The first token only starts the clock, so it is left out of the count.
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - firstDone_).count() / 60;
    char rate[32] = "-";
    // Shown once it says something: two tokens laid on two readers at once are no rate yet.
    if (done_ > 1 && minutes * 60 >= 10)
        std::snprintf(rate, sizeof rate, "%.1f", (done_ - 1) / minutes);
    out_ << "done " << done_ << ", failed " << failed_;
    for (size_t i = 0; i < readers_.size(); ++i)
        out_ << " | " << readers_[i] << ": " << doneAt_[i] << "/" << failedAt_[i];
    out_ << " | " << rate << " tokens/min";
    statusShown_ = true;
}

void LineReport::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (statusShown_) out_ << "\n" << std::flush;
    statusShown_ = false;
}

// Run reads both totals after every watch has ended to choose the exit code.
int LineReport::Done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

int LineReport::Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}
