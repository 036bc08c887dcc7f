// The INI writer over any file: after writing CUSTOMER_KEY in [CONFIG], the file holds that value
// where a reader looks for it (the first key of the first [CONFIG] section), exactly one such key
// there when the input had at most one, and every other line of the input in its order.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/text.h"
#include "keys/ini_writer.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using Lines = std::vector<std::string>;

// Without the blanks (as a reader takes them: space, tab, line ends, VT, FF) at either end.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A reader's view: the section a line opens ("[name]"), or none.
std::optional<std::string> SectionOf(const std::string& line) {
    const std::string_view trimmed = Trimmed(line);
    const size_t close = trimmed.find(']');
    if (!trimmed.starts_with('[') || close == std::string_view::npos) return std::nullopt;
    return std::string(trimmed.substr(1, close - 1));
}

bool IsKeyLine(const std::string& line) {
    const std::string_view trimmed = Trimmed(line);
    const size_t equals = trimmed.find('=');
    return !trimmed.starts_with(';') && equals != std::string_view::npos &&
           SameName(trimmed.substr(0, equals), "CUSTOMER_KEY");
}

// The indexes of CUSTOMER_KEY lines in the first [CONFIG] section, and the count in all of them.
struct KeyLines {
    std::vector<size_t> first;
    int all = 0;
};

KeyLines FindKeyLines(const Lines& lines) {
    KeyLines found;
    int configSections = 0;
    bool inConfig = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto section = SectionOf(lines[i])) {
            inConfig = SameName(*section, "CONFIG");
            configSections += inConfig;
            continue;
        }
        if (inConfig && IsKeyLine(lines[i])) {
            ++found.all;
            if (configSections == 1) found.first.push_back(i);
        }
    }
    return found;
}

std::optional<size_t> FirstConfigSection(const Lines& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto section = SectionOf(lines[i]);
        if (section && SameName(*section, "CONFIG")) return i;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath("KestruneCfg.ini");
    FuzzedDataProvider in(data, size);
    const std::string valueText = in.ConsumeRandomLengthString(48);
    const std::string old = in.ConsumeRemainingBytesAsString();
    FUZZ_CHECK(WriteWholeFile(path, old));
    const std::u16string value = Latin1ToUtf16(valueText);
    const bool written = WriteIniValue(Utf8ToUtf16(path), u"CONFIG", u"CUSTOMER_KEY", value);
    std::string now;
    FUZZ_CHECK(ReadWholeFile(path, now));

    if (valueText.find_first_of("\r\n") != std::string::npos) {
        FUZZ_CHECK(!written && now == old);  // a value that would break the file is refused
        return 0;
    }
    FUZZ_CHECK(written);
    const Lines before = LineTexts(old);
    const Lines after = LineTexts(now);
    const std::string entry = "CUSTOMER_KEY=" + Utf16ToUtf8(value);

    // The value stands where a reader finds it: the first key of the first [CONFIG] section.
    const KeyLines keys = FindKeyLines(after);
    FUZZ_CHECK(!keys.first.empty() && after[keys.first[0]] == entry);
    // Exactly one there when the input had at most one; a key in a later [CONFIG] section, which
    // no reader sees, stays as it was.
    const KeyLines oldKeys = FindKeyLines(before);
    FUZZ_CHECK(keys.first.size() == std::max<size_t>(1, oldKeys.first.size()));
    FUZZ_CHECK(keys.all == oldKeys.all + (oldKeys.first.empty() ? 1 : 0));

    // Every other line in its order: taking back what the write did gives the input again.
    if (!oldKeys.first.empty()) {  // the first key replaced in place
        Lines expected = before;
        expected[oldKeys.first[0]] = entry;
        FUZZ_CHECK(after == expected);
    } else if (const auto header = FirstConfigSection(before)) {
        // One line added inside the first [CONFIG] section.
        FUZZ_CHECK(after.size() == before.size() + 1);
        size_t at = 0;
        while (at < before.size() && after[at] == before[at]) ++at;
        FUZZ_CHECK(at > *header && after[at] == entry);
        for (size_t i = *header + 1; i < at; ++i) FUZZ_CHECK(!SectionOf(before[i]));
        Lines taken = after;
        taken.erase(taken.begin() + std::ptrdiff_t(at));
        FUZZ_CHECK(taken == before);
    } else {  // the section added at the end
        Lines expected = before;
        expected.push_back("[CONFIG]");
        expected.push_back(entry);
        FUZZ_CHECK(after == expected);
    }
    return 0;
}
