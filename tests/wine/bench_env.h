// What the bench script (wine_bench_test.sh) lays out for the programs under Wine.
#pragma once

#include <cstdlib>
#include <string>

namespace wine_bench {

// The bench's readers: "<name> 00 00" holds the token, "<name> 00 01" is empty. The name, which
// the script gives pcscd in UTF-8 ("Ondrel Wine Ä"), holds a letter beyond ASCII, so that it
// crosses UTF-8, UTF-16 and the ANSI code page (1252 under LC_ALL=C). Wine hands the
// environment over in its own charset, so the name is written down here, not passed.
inline std::string ReaderA(int index) {
    return std::string("Ondrel Wine \xC4") + (index == 0 ? " 00 00" : " 00 01");
}
inline std::wstring ReaderW(int index) {
    return std::wstring(L"Ondrel Wine \u00C4") + (index == 0 ? L" 00 00" : L" 00 01");
}

// ASCII values the script passes in the environment; empty when unset.
inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace wine_bench
