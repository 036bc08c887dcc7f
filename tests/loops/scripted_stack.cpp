/*
 * Keeps one scripted answer in file-scope state. Answer stores the result, serial and clock under
 * a mutex, and the constructor installs ScriptedRead as the only entry in g_tokenApi. Each read
 * then copies the stored bytes into the caller's areas and records the reader name. WaitFor polls
 * a condition set by loops running on other threads.
 */
#include "tests/loops/scripted_stack.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::mutex g_mutex;
int g_result = 0;
std::string g_serial, g_clock, g_lastReader;
std::atomic<int> g_reads{0};

int ScriptedRead(const char* reader, char* serial, int* serialLen, char* time, int* timeLen) {
    // Counted atomically before the lock, so reads() can read it without taking the mutex.
    ++g_reads;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lastReader = reader;
    // Copies at most *serialLen bytes, with no terminating zero, and leaves *serialLen unchanged.
    std::memcpy(serial, g_serial.data(), std::min<size_t>(g_serial.size(), size_t(*serialLen)));
    std::memcpy(time, g_clock.data(), std::min<size_t>(g_clock.size(), size_t(*timeLen)));
    return g_result;
}

}  // namespace

ScriptedTokenLibrary::ScriptedTokenLibrary() {
    Answer(0, "1234567890", "2026-12-11 15:00:00");
    g_reads = 0;
    // Clears every entry first, so only the read entry is set.
    g_tokenApi = {};
    g_tokenApi.CardReadSnAndTime = &ScriptedRead;
}

ScriptedTokenLibrary::~ScriptedTokenLibrary() {
    g_tokenApi = {};
}

void ScriptedTokenLibrary::Answer(int result, const std::string& serial, const std::string& clock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_result = result;
    g_serial = serial;
    g_clock = clock;
}

int ScriptedTokenLibrary::reads() {
    return g_reads.load();
}

std::string ScriptedTokenLibrary::lastReader() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastReader;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // Polled every 5 ms; returns false once the limit passes with the condition still false.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
