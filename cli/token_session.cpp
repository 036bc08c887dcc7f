/*
 * Prepares one token command: loads the token library and the customer key, lists the PC/SC
 * readers, matches a command-line name against them and tests for a token by connecting.
 * OpenAtToken chains these steps in order (Open, the entry-point check, FindReader, FindToken) and
 * stops at the first failure. The key stays in g_customerKey until the session's destructor takes
 * it out, wipes it and unloads the library.
 */
#include "cli/token_session.h"

#include "cli/exit_codes.h"
#include "keys/customer_key.h"
#include "keys/customer_key_file.h"
#include "keys/secure_wipe.h"
#include "keys/sm4.h"
#include "token/library_search.h"
#include "token/reader_access.h"
#include "token/token_library.h"
#include "token/token_loading.h"

namespace {

// The marker that ends each name in a reader listing.
constexpr std::u16string_view kNameEnd = u"[E]";

// The command line's text is the system's 8-bit text, as the token library's: UTF-8 here, the
// ANSI code page on Windows.
std::string CommandLineText(const std::u16string& text) {
    return ToAnsi(text);
}

// The listing is one string of names, each followed by the end marker: "A[E]B[E]" gives A and B.
// Empty pieces are skipped, and a final name without a marker is still taken; a listing error or
// no names at all returns -1.
int ListedReaders(std::vector<std::u16string>& readers) {
    std::u16string listing;
    if (Readers().List(listing) != 0) return -1;
    for (size_t start = 0; start < listing.size();) {
        size_t stop = listing.find(kNameEnd, start);
        if (stop == std::u16string::npos) stop = listing.size();
        if (stop > start) readers.push_back(listing.substr(start, stop - start));
        start = stop + kNameEnd.size();
    }
    return readers.empty() ? -1 : 0;
}

const char kNoReaders[] = "no reader is attached (or the PC/SC service is not running)";

}  // namespace

void WipeKeyCopy(std::u16string& key) {
    SecureWipe(key);
}

TokenSession::~TokenSession() {
    // Take moves the key's buffer out of g_customerKey, so the copy wiped here is the only one
    // left.
    std::u16string key = g_customerKey.Take();
    SecureWipe(key);
    UnloadTokenLibrary(library_);
}

int TokenSession::Open(const std::string& keyFile, std::string& error) {
    library_ = LoadTokenLibrary();
    if (!library_) {
        error = std::string("cannot load the token library ") + TokenLibraryFileName();
        return kExitNoLibrary;
    }
    ResolveTokenApi(library_, g_tokenApi);
    SetStorageKey();
    if (keyFile.empty()) {
        LoadDefaultCustomerKey();
        return kExitDone;
    }
    std::u16string key;
    // The key-file path is converted from the command line's 8-bit text; a failed read never calls
    // Set, leaves g_customerKey as it was, and returns kExitKeyFile with ReadCustomerKeyFile's
    // error.
    const bool read = ReadCustomerKeyFile(FromAnsi(keyFile.c_str()), key, error);
    if (read) g_customerKey.Set(key);
    // The local copy is wiped whether the read succeeded or not.
    SecureWipe(key);
    return read ? kExitDone : kExitKeyFile;
}

int ListAttachedReaders(std::vector<std::string>& names, std::string& error) {
    std::vector<std::u16string> readers;
    if (ListedReaders(readers) != 0) {
        error = kNoReaders;
        return kExitNoReader;
    }
    for (const std::u16string& reader : readers) names.push_back(CommandLineText(reader));
    return kExitDone;
}

int FindReader(const std::string& name, std::u16string& reader, std::string& error) {
    std::vector<std::u16string> readers;
    if (ListedReaders(readers) != 0) {
        error = "no reader '" + name + "': " + kNoReaders;
        return kExitNoReader;
    }
    // The match is exact, letter case included, once the name is converted into the library's
    // 16-bit text.
    const std::u16string wanted = FromAnsi(name.c_str());
    for (const std::u16string& attached : readers) {
        if (attached != wanted) continue;
        reader = attached;
        return kExitDone;
    }
    error = "no reader '" + name + "' is attached; the readers are:";
    for (const std::u16string& attached : readers) error += "\n  " + CommandLineText(attached);
    return kExitNoReader;
}

int TokenSession::OpenAtToken(const std::string& keyFile, bool (*hasCalls)(), const char* lacking,
                              const std::string& name, std::u16string& reader, std::string& error) {
    int code = Open(keyFile, error);
    // The entry points are checked only after a successful Open, since g_tokenApi is filled there.
    if (code == kExitDone && !hasCalls()) {
        error = lacking;
        code = kExitNoLibrary;
    }
    if (code == kExitDone) code = FindReader(name, reader, error);
    if (code == kExitDone) code = FindToken(reader, name, error);
    return code;
}

int FindToken(const std::u16string& reader, const std::string& name, std::string& error) {
    // Connecting serves only as a presence test: the connection is released straight away,
    // whatever Connect returned.
    const bool present = Readers().Connect(reader) != -1;
    Readers().Release();
    if (present) return kExitDone;
    error = "no token lies on the reader '" + name + "'";
    return kExitNoToken;
}
