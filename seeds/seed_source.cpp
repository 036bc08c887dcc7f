#include "seeds/seed_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dialog/lock_serving_window.h"
#include "dialog/text.h"
#include "keys/hex.h"
#include "keys/secure_wipe.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "seeds/library_loader.h"
#include "token/ansi_text.h"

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

// Widens serials from the system's 8-bit encoding (the ANSI code page on Windows, UTF-8
// elsewhere). Every such encoding keeps ASCII as it is, so an ASCII serial is widened byte by
// byte. Every other serial is widened on its own, as by a fresh decoder: a byte-order mark is kept
// (it is part of the first serial of a file that starts with one), and a sequence cut off at a
// serial's end is dropped rather than run on into the next one.
class SerialWidener {
  public:
    std::u16string Widen(std::string_view serial) {
        if (std::all_of(serial.begin(), serial.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return std::u16string(serial.begin(), serial.end());
#ifdef _WIN32
        return AnsiToWide(std::string(serial).c_str());
#else
        return Utf8ToUtf16(serial.substr(0, serial.size() - IncompleteUtf8Tail(serial)));
#endif
    }
};

// One line of a seed file, its line end already removed: "serial seed", split at the first blank.
void StoreSeedLine(std::string_view line, SerialWidener& widener, std::string& seedText) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    seedText.assign(line.substr(blank + 1));  // zero-terminated
    std::u16string hex = SeedTextToHex(seedText.c_str());
    // Files usually list serials in order: the end is then the place to insert, found at once.
    const auto entry = g_seedMap.try_emplace(g_seedMap.end(), widener.Widen(line.substr(0, blank)));
    SecureWipe(entry->second);  // an earlier line's seed for the same serial
    entry->second.swap(hex);
}

// What the operator is told of a seed file line that carries an entry: its seed, without blanks
// or tabs at the end of the line, must be plain base32 of at least one byte. A line of blanks
// alone names no token and is let be.
SeedTextVerdict CheckSeedLine(std::string_view line) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return SeedTextVerdict::kOk;
    std::string_view seed = line.substr(blank + 1);
    while (!seed.empty() && (seed.back() == ' ' || seed.back() == '\t')) seed.remove_suffix(1);
    const bool blankSerial =
        line.substr(0, blank).find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
    if (seed.empty() && blankSerial) return SeedTextVerdict::kOk;
    return CheckSeedText(seed);
}

// Hands every line of the file to store, its line end (LF or CR LF) removed, until store returns
// false; the last line needs none, and keeps a CR without LF. Reads block by block, so a large
// file costs no more memory than its longest line; a read error ends the file, keeping what was
// read. The file's bytes are overwritten once read: they are seeds.
template <typename Store>
void ForEachLine(std::istream& file, Store store) {
    std::vector<char> block(64 * 1024);
    std::string pending;  // the start of a line from an earlier block
    bool more = true;
    for (std::streamsize count;
         more && (count = file.read(block.data(), std::streamsize(block.size())).gcount()) > 0;) {
        std::string_view data(block.data(), size_t(count));
        for (size_t end; more && (end = data.find('\n')) != std::string_view::npos;
             data.remove_prefix(end + 1)) {
            std::string_view line = data.substr(0, end);
            if (!pending.empty()) line = pending.append(line);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            more = store(line);
            SecureWipe(pending.data(), pending.size());
            pending.clear();
        }
        if (more) pending.append(data);
    }
    if (more && !pending.empty()) store(std::string_view(pending));
    SecureWipe(pending.data(), pending.size());
    SecureWipe(block.data(), block.size());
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

bool IsLibraryExtension(const std::u16string& extension) {
    return extension == u".DLL" || extension == Latin1ToUtf16(kPlatformLibraryExtension);
}

// Makes the library at path the seed source. False when it cannot be loaded or lacks GetSeed.
bool ChooseSeedLibrary(Dialog& dlg, const std::u16string& path) {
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
    if (seedText != nullptr && std::strlen(seedText) <= kLongestSeedText)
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

bool LoadSeedFile(const std::u16string& path, SeedFileFault* fault) {
    if (path.empty()) return false;
    // A folder opens as a stream on some systems, but is no file to read.
    std::error_code error;
    if (std::filesystem::is_directory(PathFromText(path), error)) return false;
    std::ifstream file(PathFromText(path), std::ios::binary);
    if (!file.is_open()) return false;

    ClearSeedMap();
    if (fault) *fault = {};
    SerialWidener widener;
    std::string seedText;
    int lineNumber = 0;
    ForEachLine(file, [&](std::string_view line) {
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
    const std::u16string path = dlg.ui.OpenFileDialog(Latin1ToUtf16(kSeedFileFilter));
    dlg.state.m_strSeedFile.Set(path);
    RefreshBoundFields(dlg);
    if (path.empty()) return;

    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos) return;
    const std::u16string extension = AsciiUpper(path.substr(dot));

    if (IsLibraryExtension(extension)) {
        // The message comes after the lock is given back, so a burn need not wait for the
        // operator to close it.
        if (!ChooseSeedLibrary(dlg, path)) dlg.ui.MessageBox(Latin1ToUtf16(kLibraryLoadFailed));
    } else if (extension == u".TXT") {
        SeedFileFault fault;
        {
            auto lock = LockSeedsServingWindow(dlg.ui);
            g_seedSource = kSeedSourceMap;
            LoadSeedFile(path, &fault);
        }
        if (fault.line != 0) dlg.ui.MessageBox(SeedFileFaultMessage(fault));
    }
}

// The operator mends that line and chooses the file again.
std::u16string SeedFileFaultMessage(const SeedFileFault& fault) {
    const std::u16string reason = fault.verdict == SeedTextVerdict::kNoBytes
                                      ? u"Seed too short"
                                      : u"Seed is not valid base32";
    return reason + u" (line " + DecimalText(fault.line) + u")";
}
