#include "token/token_library.h"

#include "keys/secure_wipe.h"
#include "token/ansi_text.h"

std::mutex g_tokenLock;

QByteArray ToAnsi(const QString& text) {
#ifdef _WIN32
    const std::optional<std::string> ansi = WideToAnsi(text.toStdU16String());
    return ansi ? QByteArray::fromStdString(*ansi) : QByteArray();
#else
    QByteArray out = text.toLocal8Bit();
    return out.isNull() ? QByteArray("") : out;
#endif
}

QString FromAnsi(const char* text) {
    if (!text) return QString();
#ifdef _WIN32
    return QString::fromStdU16String(AnsiToWide(text));
#else
    return QString::fromLocal8Bit(text);
#endif
}

namespace {
// A text that could not be converted reaches the library as a null pointer, which it refuses.
const char* Ansi(const QByteArray& text) {
    return text.isNull() ? nullptr : text.constData();
}

// The customer key as the library takes it, overwritten once the call is done, whatever its
// result.
class KeyText {
  public:
    explicit KeyText(const QString& key) : text_(ToAnsi(key)) {}
    ~KeyText() {
        if (!text_.isNull()) SecureWipe(text_.data(), size_t(text_.size()));
    }
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;
    const char* get() const { return Ansi(text_); }

  private:
    QByteArray text_;
};
}  // namespace

int CallCardReadSnAndTime(const QString& reader, char* serial, int* serialLen, char* time,
                          int* timeLen) {
    PFN_CardReadSnAndTime call =
        g_tokenApi.CardReadSnAndTime;  // read once: never call what was not resolved
    if (!call) return -1;
    QByteArray name = ToAnsi(reader);
    return call(Ansi(name), serial, serialLen, time, timeLen);
}

int CallCardVerify(const QString& reader, const QString& key) {
    PFN_CardVerify call = g_tokenApi.CardVerify;  // read once: never call what was not resolved
    if (!call) return -1;
    QByteArray name = ToAnsi(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get());
}

int CallCardSetTime(const QString& reader, const QString& key, const QString& utcTime) {
    PFN_CardSetTime call = g_tokenApi.CardSetTime;  // read once: never call what was not resolved
    if (!call) return -1;
    QByteArray name = ToAnsi(reader);
    const KeyText keyText(key);
    QByteArray timeText = ToAnsi(utcTime);
    return call(Ansi(name), keyText.get(), Ansi(timeText));
}

int CallCardBurnSeed(const QString& reader, const QString& key, unsigned char* seed, int seedLen) {
    PFN_CardBurnSeed call = g_tokenApi.CardBurnSeed;  // read once: never call what was not resolved
    if (!call) return -1;
    QByteArray name = ToAnsi(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get(), seed, seedLen);
}

int CallCardSeal(const QString& reader, const QString& key) {
    PFN_CardSeal call = g_tokenApi.CardSeal;  // read once: never call what was not resolved
    if (!call) return -1;
    QByteArray name = ToAnsi(reader);
    const KeyText keyText(key);
    return call(Ansi(name), keyText.get());
}
