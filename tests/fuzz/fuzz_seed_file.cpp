// LoadSeedFile over any file: every map value is upper-case hex of even length, and every entry
// comes from a line with a blank, one entry per serial.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "dialog/text.h"
#include "seeds/seed_source.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

// Serial bytes as the reader widens them: UTF-8 here, a byte-order mark kept, a sequence cut off
// at the serial's end dropped.
std::u16string Widened(std::string_view serial) {
    return Utf8ToUtf16(serial.substr(0, serial.size() - IncompleteUtf8Tail(serial)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath("seeds.txt");
    const std::string file(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(WriteWholeFile(path, file));

    std::lock_guard<std::mutex> lock(g_seedLock);
    g_seedMap[u"stale"] = u"00";  // an earlier map is replaced as a whole
    FUZZ_CHECK(LoadSeedFile(Utf8ToUtf16(path)));

    std::set<std::u16string> serials;
    for (const std::string& line : LineTexts(file)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            serials.insert(Widened(std::string_view(line).substr(0, blank)));
    }
    FUZZ_CHECK(g_seedMap.size() == serials.size());
    for (const auto& [serial, seed] : g_seedMap) {
        FUZZ_CHECK(serials.count(serial) == 1);
        FUZZ_CHECK(seed.size() % 2 == 0 && seed.size() <= 2 * 125);
        for (char16_t c : seed) FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    }
    ClearSeedMap();
    return 0;
}
