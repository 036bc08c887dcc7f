// The logic of the window on the token bench: our pcscd with two virtual readers, the real token
// library, a fake window left as start-up leaves it (log file open, CSV ticked), and the reader
// monitor running; the test connects to a reader and lays tokens on it.
#pragma once

#include <chrono>

#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"
#include "tests/support/token_bench.h"

class WindowOnTheBench : public InWorkingFolder {
  public:
    static constexpr const char* kCsvName = "burns.csv";
    static constexpr const char16_t* kCsvText = u"burns.csv";

  protected:
    // With the working customer key key (a factory token's, unless a test needs another).
    explicit WindowOnTheBench(std::u16string key = u"57EE78C05FFF6B5D0AC061C6E5635B4B")
        : key_(std::move(key)) {}
    void SetUp() override;
    void TearDown() override;

    // Selects the bench's reader by index and presses Connect.
    void ConnectTo(int reader);
    // Waits for the watch loop to show this serial and a clock.
    bool SerialShown(const std::u16string& serial);
    // Types the seed and presses BURN SEED, which must arm; the button's pause is over at once.
    void Arm(const std::u16string& seed);
    // Waits until Total shows this many attempts.
    bool Attempts(int total);
    bool DisplayCleared();
    // Counters 1008, 1009 and 1010 as shown.
    Texts Counters();
    // The log file's lines, without their CR LF.
    Texts LogLines();

    TokenBench bench;
    FakeDialog d;

  private:
    std::u16string key_;
    void* library_ = nullptr;
};
