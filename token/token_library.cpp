#include "token/token_library.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "dialog/text.h"
#include "keys/secure_wipe.h"
#include "token/ansi_text.h"

std::mutex g_tokenLock;

bool ReadersRunInParallel() {
    PFN_CardParallelReaders call = g_tokenApi.CardParallelReaders;
    return call != nullptr && call() != 0;
}

std::mutex& TokenLock(const std::u16string& reader) {
    if (!ReadersRunInParallel()) return g_tokenLock;
    // A reader's lock lives as long as the program: a caller may hold it while others are made.
    static std::mutex tableLock;
    static std::map<std::u16string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> table(tableLock);
    std::unique_ptr<std::mutex>& lock = locks[reader];
    if (!lock) lock = std::make_unique<std::mutex>();
    return *lock;
}

namespace {

// The narrow text, or nothing when the system cannot convert it.
std::optional<std::string> NarrowText(const std::u16string& text) {
#ifdef _WIN32
    return WideToAnsi(text);
#else
    return Utf16ToUtf8(text);
#endif
}

// A text that could not be converted reaches the library as a null pointer, which it refuses.
const char* Ansi(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

// The customer key as the library takes it, overwritten once the call is done, whatever its
// result.
class KeyText {
  public:
    explicit KeyText(const std::u16string& key) : text_(NarrowText(key)) {}
    ~KeyText() {
        if (text_) SecureWipe(text_->data(), text_->size());
    }
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;
    const char* get() const { return Ansi(text_); }

  private:
    std::optional<std::string> text_;
};

}  // namespace

std::string ToAnsi(const std::u16string& text) {
    return NarrowText(text).value_or(std::string());
}

std::u16string FromAnsi(const char* text) {
    if (!text) return {};
#ifdef _WIN32
    return AnsiToWide(text);
#else
    // As the locale's 8-bit conversion has always done: a leading byte-order mark goes.
    std::string_view bytes(text);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return Utf8ToUtf16(bytes);
#endif
}

int CallCardReadSnAndTime(const std::u16string& reader, char* serial, int* serialLen, char* time,
                          int* timeLen) {
    PFN_CardReadSnAndTime call =
        g_tokenApi.CardReadSnAndTime;  // read once: never call what was not resolved
    if (!call) return -1;
    const auto name = NarrowText(reader);
    return call(Ansi(name), serial, serialLen, time, timeLen);
}

int CallCardVerify(const std::u16string& reader, const std::u16string& key) {
    PFN_CardVerify call = g_tokenApi.CardVerify;  // read once: never call what was not resolved
    if (!call) return -1;
    const auto name = NarrowText(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get());
}

int CallCardSetTime(const std::u16string& reader, const std::u16string& key,
                    const std::u16string& utcTime) {
    PFN_CardSetTime call = g_tokenApi.CardSetTime;  // read once: never call what was not resolved
    if (!call) return -1;
    const auto name = NarrowText(reader);
    const KeyText keyText(key);
    const auto timeText = NarrowText(utcTime);
    return call(Ansi(name), keyText.get(), Ansi(timeText));
}

int CallCardBurnSeed(const std::u16string& reader, const std::u16string& key, unsigned char* seed,
                     int seedLen) {
    PFN_CardBurnSeed call = g_tokenApi.CardBurnSeed;  // read once: never call what was not resolved
    if (!call) return -1;
    const auto name = NarrowText(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get(), seed, seedLen);
}

int CallCardSeal(const std::u16string& reader, const std::u16string& key) {
    PFN_CardSeal call = g_tokenApi.CardSeal;  // read once: never call what was not resolved
    if (!call) return -1;
    const auto name = NarrowText(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get());
}
