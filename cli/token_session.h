// What every token command of tamrek-ondrel-cli shares with the window: the token library loaded
// by bare name and its five entry points resolved, the working customer key, and the reader
// named on the command line found among those attached.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "keys/customer_key.h"
#include "token/token_library.h"

// Overwrites a copy of the working key once it is used.
void WipeKeyCopy(std::u16string& key);

// One per token command. While it is open, g_tokenApi holds the entry points and g_customerKey
// the key, so the token library's calls (token/token_library.h) and the burn work as in the
// window; calls go under the token lock as there.
class TokenSession {
  public:
    TokenSession() = default;
    // Wipes the working key and unloads the library.
    ~TokenSession();
    TokenSession(const TokenSession&) = delete;
    TokenSession& operator=(const TokenSession&) = delete;

    // Loads the token library from the program's own folder, else through the system's search,
    // then takes the customer key: from keyFile (the key dialog's INI file) when it is not empty,
    // else the built-in default. kExitDone, or kExitNoLibrary or kExitKeyFile with error set.
    int Open(const std::string& keyFile, std::string& error);
    // What a command on one token opens with: Open, then the entry points it calls (hasCalls
    // tells whether g_tokenApi has them; else kExitNoLibrary with lacking as the error), then the
    // reader named on the command line (FindReader) and a token on it (FindToken). kExitDone with
    // reader set, else the first failure's code with error set.
    int OpenAtToken(const std::string& keyFile, bool (*hasCalls)(), const char* lacking,
                    const std::string& name, std::u16string& reader, std::string& error);

  private:
    void* library_ = nullptr;
};

// The readers attached now, in the resource manager's order, as command-line text. kExitDone, or
// kExitNoReader with error set when there are none or PC/SC cannot list them.
int ListAttachedReaders(std::vector<std::string>& names, std::string& error);

// Finds the reader named on the command line among those attached; reader is its name as the
// token library's calls take it. kExitDone, or kExitNoReader with an error that names it and
// lists the readers there are.
int FindReader(const std::string& name, std::u16string& reader, std::string& error);

// kExitDone when a token lies on the reader (a connection in shared mode succeeds, the token
// watch's test), else kExitNoToken with an error naming the reader (its command-line name).
int FindToken(const std::u16string& reader, const std::string& name, std::string& error);

// CardVerify and the operation it opens, as one pair under the token lock, as the window runs
// them: no other call may come between a verify and its operation. operation(reader, key) is a
// token library call (0 success). kExitDone, kExitKeyRefused or kExitTokenFailed.
template <typename Operation>
int VerifyThen(const std::u16string& reader, Operation operation) {
    std::u16string key = g_customerKey.Get();
    int result;
    {
        std::lock_guard<std::mutex> lock(TokenLock(reader));
        if (CallCardVerify(reader, key) != 0)
            result = kExitKeyRefused;
        else
            result = operation(reader, key) == 0 ? kExitDone : kExitTokenFailed;
    }
    WipeKeyCopy(key);
    return result;
}
