#include "seeds/seed_source.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <string>

#include "dialog/lock_serving_window.h"
#include "keys/hex.h"
#include "keys/secure_wipe.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "seeds/library_loader.h"

std::map<std::u16string, std::u16string> g_seedMap;
std::atomic<int> g_seedSource{kSeedSourceNone};
void* g_hSeedLibrary = nullptr;
PFN_GetSeed g_pfnGetSeed = nullptr;
std::mutex g_seedLock;

namespace {

constexpr int kDecodeBufferSize = 128;
// The decoder writes 5 bytes per started group of 8 characters and does not check the buffer:
// a longer text could overrun it, so it decodes to nothing instead.
constexpr size_t kLongestSeedText = 8 * (kDecodeBufferSize / 5);

#if defined(_WIN32)
const char* const kSeedFileFilter =
    "Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|All Files (*.*)|*.*||";
const char* const kPlatformLibraryExtension = ".DLL";
#elif defined(__APPLE__)
const char* const kSeedFileFilter =
    "Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|Dynamic Libraries (*.dylib)|*.dylib|"
    "All Files (*.*)|*.*||";
const char* const kPlatformLibraryExtension = ".DYLIB";
#else
const char* const kSeedFileFilter =
    "Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|Shared Libraries (*.so)|*.so|"
    "All Files (*.*)|*.*||";
const char* const kPlatformLibraryExtension = ".SO";
#endif

const char* const kLibraryLoadFailed = "Failed to load dynamic library!";

// Widens serials from the system's 8-bit encoding. Every such encoding keeps ASCII as it is, so
// an ASCII serial is widened byte by byte. Other serials go through one decoder for the whole
// file, reset before each, so each is widened on its own as by a fresh decoder: a byte-order mark
// is kept (it is part of the first serial of a file that starts with one), and a sequence cut off
// at a serial's end does not run on into the next one.
class SerialWidener {
  public:
    std::u16string Widen(QByteArrayView serial) {
        if (std::all_of(serial.begin(), serial.end(), [](char c) { return uchar(c) < 0x80; }))
            return std::u16string(serial.begin(), serial.end());
        decoder_.resetState();
        wide_.resize(decoder_.requiredSpace(serial.size()));
        QChar* end = decoder_.appendToBuffer(reinterpret_cast<QChar*>(wide_.data()), serial);
        return std::u16string(wide_.data(), reinterpret_cast<char16_t*>(end) - wide_.data());
    }

  private:
    QStringDecoder decoder_{QStringDecoder::System, QStringConverter::Flag::ConvertInitialBom};
    std::u16string wide_;  // room reused from serial to serial
};

// One line of a seed file, its line end already removed: "serial seed", split at the first blank.
void StoreSeedLine(QByteArrayView line, SerialWidener& widener, std::string& seedText) {
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) return;
    seedText.assign(line.data() + blank + 1, size_t(line.size() - blank - 1));  // zero-terminated
    std::u16string hex = SeedTextToHex(seedText.c_str());
    // Files usually list serials in order: the end is then the place to insert, found at once.
    const auto entry = g_seedMap.try_emplace(g_seedMap.end(), widener.Widen(line.first(blank)));
    SecureWipe(entry->second);  // an earlier line's seed for the same serial
    entry->second.swap(hex);
}

// What the operator is told of a seed file line that carries an entry: its seed, without blanks
// or tabs at the end of the line, must be plain base32 of at least one byte. A line of blanks
// alone names no token and is let be.
SeedTextVerdict CheckSeedLine(QByteArrayView line) {
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) return SeedTextVerdict::kOk;
    QByteArrayView seed = line.sliced(blank + 1);
    while (!seed.isEmpty() && (seed.back() == ' ' || seed.back() == '\t')) seed.chop(1);
    if (seed.isEmpty() && line.first(blank).trimmed().isEmpty()) return SeedTextVerdict::kOk;
    return CheckSeedText(std::string_view(seed.data(), size_t(seed.size())));
}

// Hands every line of the file to store, its line end (LF or CR LF) removed, until store returns
// false; the last line needs none, and keeps a CR without LF. Reads block by block, so a large
// file costs no more memory than its longest line; a read error ends the file, keeping what was
// read. The file's bytes are overwritten once read: they are seeds.
template <typename Store>
void ForEachLine(QFile& file, Store store) {
    QByteArray block(64 * 1024, Qt::Uninitialized);
    QByteArray pending;  // the start of a line from an earlier block
    bool more = true;
    for (qint64 count; more && (count = file.read(block.data(), block.size())) > 0;) {
        QByteArrayView data(block.constData(), count);
        for (qsizetype end; more && (end = data.indexOf('\n')) >= 0; data = data.sliced(end + 1)) {
            QByteArrayView line = data.first(end);
            if (!pending.isEmpty()) line = pending.append(line);
            if (line.endsWith('\r')) line.chop(1);
            more = store(line);
            SecureWipe(pending.data(), size_t(pending.size()));
            pending.clear();
        }
        if (more) pending.append(data);
    }
    if (more && !pending.isEmpty()) store(QByteArrayView(pending));
    SecureWipe(pending.data(), size_t(pending.size()));
    SecureWipe(block.data(), size_t(block.size()));
}

// The window shows the members again, as the data exchange does towards the controls.
void RefreshBoundFields(Dialog& dlg) {
    dlg.ui.SetText(IDC_SEEDS_FILE_PATH, dlg.state.m_strSeedFile.Get());
    dlg.ui.SetText(IDC_SERIAL, dlg.state.m_strSerial.Get());
    dlg.ui.SetText(IDC_TIME, dlg.state.m_strTime.Get());
    dlg.ui.SetText(IDC_STATUS, dlg.state.m_strStatus.Get());
}

// The burn procedure may hold the seed lock while it waits for the UI thread to serve one of its
// window requests, so the UI thread keeps serving them while it waits for the lock.
std::unique_lock<std::mutex> LockSeedsServingWindow(WindowOps& ui) {
    return LockServingWindow(g_seedLock, ui);
}

// "Seed is not valid base32 (line 7)": the operator mends that line and chooses the file again.
QString SeedFileFaultMessage(const SeedFileFault& fault) {
    const QString reason = fault.verdict == SeedTextVerdict::kNoBytes
                               ? QStringLiteral("Seed too short")
                               : QStringLiteral("Seed is not valid base32");
    return QStringLiteral("%1 (line %2)").arg(reason).arg(fault.line);
}

bool IsLibraryExtension(const QString& extension) {
    return extension == QLatin1String(".DLL") ||
           extension == QLatin1String(kPlatformLibraryExtension);
}

// Makes the library at path the seed source. False when it cannot be loaded or lacks GetSeed.
bool ChooseSeedLibrary(Dialog& dlg, const QString& path) {
    auto lock = LockSeedsServingWindow(dlg.ui);
    g_seedSource = kSeedSourceLibrary;
    // An earlier library stays loaded, and so does its GetSeed until a library that loads
    // replaces it.
    g_hSeedLibrary = LoadLibraryFromPath(path);
    if (g_hSeedLibrary == nullptr) return false;
    g_pfnGetSeed = reinterpret_cast<PFN_GetSeed>(FindLibraryExport(g_hSeedLibrary, "GetSeed"));
    return g_pfnGetSeed != nullptr;
}

}  // namespace

std::u16string SeedTextToHex(const char* seedText) {
    uint8_t buffer[kDecodeBufferSize] = {};
    int count = 0;
    if (qstrlen(seedText) <= kLongestSeedText)
        count = std::clamp(Base32Decode(seedText, buffer), 0, kDecodeBufferSize);
    std::u16string hex;
    BytesToHex(count, buffer, hex);
    SecureWipe(buffer, sizeof buffer);
    return hex;
}

void ClearSeedMap() {
    for (auto& entry : g_seedMap) SecureWipe(entry.second);
    g_seedMap.clear();
}

bool LoadSeedFile(const QString& path, SeedFileFault* fault) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;

    ClearSeedMap();
    if (fault) *fault = {};
    SerialWidener widener;
    std::string seedText;
    int lineNumber = 0;
    ForEachLine(file, [&](QByteArrayView line) {
        ++lineNumber;
        if (fault) {
            const SeedTextVerdict verdict = CheckSeedLine(line);
            if (verdict != SeedTextVerdict::kOk) {
                *fault = {lineNumber, verdict};
                return false;
            }
        }
        StoreSeedLine(line, widener, seedText);
        return true;
    });
    SecureWipe(seedText);
    // Nothing of a refused file may be burnt: no token is to get a seed cut short.
    if (fault && fault->line != 0) ClearSeedMap();
    return true;
}

void OnSelectSeedsFile(Dialog& dlg) {
    const QString path = dlg.ui.OpenFileDialog(QString::fromLatin1(kSeedFileFilter));
    dlg.state.m_strSeedFile.Set(path);
    RefreshBoundFields(dlg);
    if (path.isEmpty()) return;

    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return;
    const QString extension = path.mid(dot).toUpper();

    if (IsLibraryExtension(extension)) {
        // The message comes after the lock is given back, so a burn need not wait for the
        // operator to close it.
        if (!ChooseSeedLibrary(dlg, path))
            dlg.ui.MessageBox(QString::fromLatin1(kLibraryLoadFailed));
    } else if (extension == QLatin1String(".TXT")) {
        SeedFileFault fault;
        {
            auto lock = LockSeedsServingWindow(dlg.ui);
            g_seedSource = kSeedSourceMap;
            LoadSeedFile(path, &fault);
        }
        if (fault.line != 0) dlg.ui.MessageBox(SeedFileFaultMessage(fault));
    }
}
