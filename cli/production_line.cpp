#include "cli/production_line.h"

#include <cstring>
#include <ctime>
#include <ostream>
#include <thread>

#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "cli/console_window.h"
#include "cli/exit_codes.h"
#include "dialog/text.h"
#include "keys/hex.h"
#include "keys/secure_wipe.h"
#include "seeds/random_text.h"
#include "seeds/seed_source.h"
#include "seeds/typed_seed.h"
#include "token/reader_access.h"
#include "token/reader_events.h"
#include "token/token_library.h"

namespace {

// A watch waits this long for news of its reader before it looks again by itself; a stop wakes
// it at once.
constexpr std::chrono::milliseconds kLongWait{60000};
// The pace while the reader cannot report its state, or a token does not answer the read.
constexpr std::chrono::milliseconds kRetryPace{50};

// The serial number of the token on the reader into the state the burn takes it from, under the
// token lock as every call; false when no token answers. Unlike the window's read step, no pause
// of a loop pass follows: the line goes on to the burn at once.
bool ReadSerial(const std::u16string& reader, DialogState& state) {
    char serial[32] = {};
    char clock[64] = {};
    int serialLength = sizeof serial;
    int clockLength = sizeof clock;
    int result;
    {
        std::lock_guard<std::mutex> token(TokenLock(reader));
        result = CallCardReadSnAndTime(reader, serial, &serialLength, clock, &clockLength);
    }
    // The library may fill the whole area without a terminating zero.
    const std::string text(serial, strnlen(serial, sizeof serial));
    state.m_strSerial.Set(result == 0 ? FromAnsi(text.c_str()) : std::u16string());
    return result == 0;
}

std::string Joined(const std::vector<std::u16string>& texts) {
    std::string joined;
    for (const std::u16string& text : texts)
        joined += (joined.empty() ? "" : "; ") + Utf16ToUtf8(text);
    return joined;
}

}  // namespace

// One reader: its watch thread and the window that its attempts run against.
struct ProductionLine::Station {
    explicit Station(const std::u16string& reader)
        : name(reader), readerName(ToReaderName(reader)), dialog{window, state} {}
    const std::u16string name;
    const ReaderName readerName;
    ReaderEvents events;
    ConsoleWindow window;
    DialogState state;
    Dialog dialog;
    std::thread thread;
};

ProductionLine::ProductionLine(LineSettings settings, LineReport& report, PskcWriter* pskc,
                               GraphJsonWriter* graph, std::ostream& err)
    : settings_(std::move(settings)), report_(report), pskc_(pskc), graph_(graph), err_(err) {
    for (const std::u16string& reader : settings_.readers)
        stations_.push_back(std::make_unique<Station>(reader));
}

ProductionLine::~ProductionLine() {
    Stop();
    for (auto& station : stations_)
        if (station->thread.joinable()) station->thread.join();
}

int ProductionLine::Run(const std::function<bool()>& interrupted) {
    for (auto& station : stations_)
        station->thread = std::thread([this, s = station.get()] { Watch(*s); });
    {
        std::unique_lock<std::mutex> lock(stopLock_);
        while (!stop_.load()) {
            if (interrupted()) break;
            stopped_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    Stop();
    for (auto& station : stations_) station->thread.join();
    report_.Finish();

    if (exportFailed_.load()) return kExitFailed;
    if (settings_.count > 0 && report_.Done() < settings_.count) return kExitInterrupted;
    if (report_.Failed() > 0) return kExitSomeFailed;
    return kExitDone;
}

void ProductionLine::Stop() {
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        stop_.store(true);
    }
    stopped_.notify_all();
    {
        // A watch that found no turn free is either still to look at stop_ or waiting already.
        std::lock_guard<std::mutex> turns(turnLock_);
    }
    turnFreed_.notify_all();
    for (auto& station : stations_) station->events.Wake();
}

bool ProductionLine::TakeTurn(bool& waited) {
    std::unique_lock<std::mutex> turns(turnLock_);
    waited = false;
    // With a count, no token beyond it: one waiting is burnt if an attempt under way fails.
    while (!stop_.load() && settings_.count > 0 && succeeded_ + underWay_ >= settings_.count) {
        waited = true;
        turnFreed_.wait(turns);
    }
    if (stop_.load()) return false;
    ++underWay_;
    return true;
}

void ProductionLine::GiveBackTurn(bool started, bool success) {
    bool reached;
    {
        std::lock_guard<std::mutex> turns(turnLock_);
        --underWay_;
        if (started && success) ++succeeded_;
        reached = settings_.count > 0 && succeeded_ >= settings_.count;
    }
    turnFreed_.notify_all();
    if (reached) Stop();
}

void ProductionLine::Watch(Station& station) {
    // Whether the token lying on the reader had its attempt: a token is burnt once per placement,
    // whatever came of it. The next placement is known by the reader reporting no token between
    // the two, or, when a token was swapped while this thread was busy, by a count of placements
    // other than the one the attempt was read at together with another serial number: a resource
    // manager that started again counts anew, and the token lying there all along is not burnt
    // twice.
    bool attempted = false;
    uint32_t attemptedAt = 0;
    std::u16string attemptedSerial;
    std::chrono::milliseconds wait{0};
    bool tokenSeen = false;
    using Presence = ReaderEvents::Presence;
    while (!stop_.load()) {
        const ReaderWait result = station.events.WaitForReader(station.readerName, tokenSeen, wait);
        if (stop_.load()) break;
        const bool told = result == ReaderWait::Changed || result == ReaderWait::TimedOut;
        const Presence presence = told ? station.events.WatchedPresence() : Presence::kUnknown;
        if (told) tokenSeen = presence == Presence::kToken;
        if (presence == Presence::kUnknown) {
            // A wake, a service that went away or a reader unplugged: look again at a steady pace.
            std::this_thread::sleep_for(kRetryPace);
            wait = std::chrono::milliseconds(0);
            continue;
        }
        wait = kLongWait;
        if (presence == Presence::kNoToken) {
            attempted = false;
            station.state.m_strSerial.Set({});
            continue;
        }
        const uint32_t placement = station.events.WatchedPlacements();
        if (attempted && placement == attemptedAt) continue;
        // The read sets the serial number the burn takes; a token that does not answer yet is
        // read again soon while it lies there.
        if (!ReadSerial(station.name, station.state)) {
            wait = kRetryPace;
            continue;
        }
        if (attempted && station.state.m_strSerial.Get() == attemptedSerial) {
            attemptedAt = placement;
            continue;
        }
        bool waited = false;
        if (!TakeTurn(waited)) break;
        // While it waited for its turn, the token may have been lifted or swapped: it is read
        // again, and one that had its attempt already stays as it is.
        if (waited && (!ReadSerial(station.name, station.state) ||
                       (attempted && station.state.m_strSerial.Get() == attemptedSerial))) {
            GiveBackTurn(false, false);
            wait = kRetryPace;
            continue;
        }
        const std::u16string serial = station.state.m_strSerial.Get();
        Burn(station);
        attempted = true;
        attemptedAt = placement;
        attemptedSerial = serial;
    }
}

// Runs on the station's own watch thread, beside the attempts on the other readers; its turn
// (TakeTurn) is given back at the end.
void ProductionLine::Burn(Station& station) {
    std::u16string seed;
    if (settings_.seeds == LineSettings::Seeds::kRandom) seed = Utf8ToUtf16(RandomBase32Seed());
    if (settings_.seeds == LineSettings::Seeds::kFixed) seed = settings_.seed;
    station.window.Prepare(seed, settings_.csv);
    station.state.m_bBurning.store(1);
    AttemptLine line;
    line.time = std::time(nullptr);
    line.reader = Utf16ToUtf8(station.name);

    BurnCurrentToken(station.dialog, station.name);

    ConsoleWindow::Outcome outcome = station.window.TakeOutcome();
    line.serial = Utf16ToUtf8(outcome.serial);
    line.success = outcome.recorded && outcome.success;
    line.message = Joined(outcome.messages);
    {
        // The exports are not safe for several writers, and an attempt's report line follows
        // its export entries.
        std::lock_guard<std::mutex> records(recordLock_);
        if (line.success && !Export(station.dialog.state.m_strSerial.Get(), seed)) {
            exportFailed_.store(true);
            line.message += (line.message.empty() ? "" : "; ") + std::string("not in the exports");
        }
        report_.Attempt(line);
    }
    SecureWipe(seed);
    station.window.Prepare({}, {});

    GiveBackTurn(true, line.success);
    if (exportFailed_.load()) Stop();
}

bool ProductionLine::Export(const std::u16string& serial, const std::u16string& seedField) {
    if (pskc_ == nullptr && graph_ == nullptr) return true;
    // The bytes the token got: the typed seed decoded as the burn decoded it, the seed map's, or
    // the seed library's, asked again (a seed library gives a serial number the same seed every
    // time: the window relies on it for the CSV row as well).
    std::u16string hex;
    if (settings_.seeds == LineSettings::Seeds::kMap) {
        std::lock_guard<std::mutex> seeds(g_seedLock);
        const auto entry = g_seedMap.find(serial);
        if (entry != g_seedMap.end()) hex = entry->second;
    } else if (settings_.seeds == LineSettings::Seeds::kLibrary) {
        std::lock_guard<std::mutex> seeds(g_seedLock);
        uint8_t seed[kMaxSeedBytes] = {};
        int count = kMaxSeedBytes;
        const std::string narrow = ToAnsi(serial);
        if (g_pfnGetSeed != nullptr &&
            g_pfnGetSeed(narrow.c_str(), int(narrow.size()), seed, &count) == 0 && count > 0 &&
            count <= kMaxSeedBytes)
            BytesToHex(count, seed, hex);
        SecureWipe(seed, sizeof seed);
    } else {
        hex = TypedSeedHex(NormaliseTypedSeed(seedField));
    }
    if (hex.empty()) {
        err_ << "burn: the seed of " << Utf16ToUtf8(serial) << " cannot be told again\n";
        return false;
    }
    TokenRecord token;
    token.serial = ToAnsi(serial);
    token.secret.resize(hex.size() / 2);
    HexToBytes(hex, token.secret.data());
    SecureWipe(hex);
    token.interval = settings_.interval;
    token.manufacturer = "Tamrek";
    token.model = ModelForSerial(token.serial);
    token.upn = settings_.upn;

    std::string error;
    bool written = true;
    if (pskc_ && !pskc_->Append(token, error)) written = false;
    if (written && graph_ && !graph_->Append(token, error)) written = false;
    SecureWipe(token.secret.data(), token.secret.size());
    if (!written) err_ << "burn: " << error << "\n" << std::flush;
    return written;
}
