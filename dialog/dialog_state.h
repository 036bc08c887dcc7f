// The dialog state record that the loops, the burn, the seeds and the keys share with the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "dialog/window_ops.h"

// A text shared between threads: copied in and out under its own lock, never read while replaced.
class SharedText {
  public:
    SharedText() = default;
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    std::u16string Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;  // a copy of its own
    }
    // True when the text changed: a refresh without news would change nothing on screen.
    bool Set(const std::u16string& text) {
        std::u16string copy(text);
        std::lock_guard<std::mutex> lock(mutex_);
        if (text_ == copy) return false;
        text_.swap(copy);
        return true;
    }
    // The text, leaving this one empty. Its buffer moves out with it, so that the caller holds the
    // one copy and can wipe it (a secret such as the customer key).
    std::u16string Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(text_, std::u16string());
    }
    bool IsEmpty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_.empty();
    }

  private:
    mutable std::mutex mutex_;
    std::u16string text_;
};

struct DialogState {
    SharedText m_strSeedFile;  // bound to 1001
    SharedText m_strSerial;    // bound to 1006
    SharedText m_strTime;      // bound to 1007
    SharedText m_strStatus;    // bound to 1016
    std::atomic<int32_t> m_bBurning{0};
    void* m_hTokenLib = nullptr;  // UI thread only: loaded at start-up, released at destroy
};

// Shared by the loops, the burn and the clock commands.
// The reader chosen at Connect; every token-library call names it.
inline SharedText g_readerName;
// Per-placement flags: the token on the reader still has to be read / may still be burnt.
inline std::atomic<int32_t> g_readPending{0};
inline std::atomic<int32_t> g_burnPending{0};

// What every handler and loop pass works with: the window's operations and its state record.
struct Dialog {
    WindowOps& ui;
    DialogState& state;
};
