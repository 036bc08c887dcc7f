#include "keys/ini_writer.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "dialog/text.h"
#include "keys/file_replace.h"
#include "keys/ini_value.h"

namespace {

// Names and values are written as UTF-8; the file's other bytes are kept as they are.
struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or empty for a last line without one
};

const char kNewLine[] = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimmedBytes(std::string_view bytes) {
    while (!bytes.empty() && IsBlank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && IsBlank(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t newline = bytes.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        const size_t textEnd =
            newline > start && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back(
            {bytes.substr(start, textEnd - start), bytes.substr(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

bool SameName(std::string_view raw, const std::u16string& name) {
    return EqualIgnoringAsciiCase(Utf8ToUtf16(TrimmedBytes(raw)), Trimmed(name));
}

// True for a "[name]" line, whose name it gives.
bool SectionName(std::string_view line, std::string_view& name) {
    const std::string_view trimmed = TrimmedBytes(line);
    if (trimmed.empty() || trimmed.front() != '[') return false;
    const size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return false;
    name = trimmed.substr(1, close - 1);
    return true;
}

bool IsSectionLine(std::string_view line) {
    std::string_view name;
    return SectionName(line, name);
}

bool IsKeyLine(std::string_view line, const std::u16string& key) {
    const std::string_view trimmed = TrimmedBytes(line);
    if (!trimmed.empty() && trimmed.front() == ';') return false;
    const size_t equals = trimmed.find('=');
    return equals != std::string_view::npos && SameName(trimmed.substr(0, equals), key);
}

void EnsureLineEnd(std::vector<Line>& lines, size_t index) {
    if (lines[index].end.empty()) lines[index].end = kNewLine;
}

void SetValue(std::vector<Line>& lines, const std::u16string& section, const std::string& entry,
              const std::u16string& key) {
    size_t header = 0;
    for (std::string_view name; header < lines.size(); ++header)
        if (SectionName(lines[header].text, name) && SameName(name, section)) break;
    if (header == lines.size()) {
        if (!lines.empty()) EnsureLineEnd(lines, lines.size() - 1);
        // Built piece by piece: GCC 12 at -O3 takes "[" + text for an overlapping copy.
        std::string name = "[";
        name += Utf16ToUtf8(section);
        name += ']';
        lines.push_back({std::move(name), kNewLine});
        lines.push_back({entry, kNewLine});
        return;
    }
    size_t lastFilled = header;
    for (size_t i = header + 1; i < lines.size() && !IsSectionLine(lines[i].text); ++i) {
        if (IsKeyLine(lines[i].text, key)) {
            lines[i].text = entry;
            return;
        }
        if (!TrimmedBytes(lines[i].text).empty()) lastFilled = i;
    }
    EnsureLineEnd(lines, lastFilled);
    lines.insert(lines.begin() + std::ptrdiff_t(lastFilled) + 1, Line{entry, kNewLine});
}

// The file's bytes; false when it exists but cannot be read, which must never be overwritten.
bool ReadExisting(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error || std::filesystem::is_directory(status)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

bool WriteIniValue(const std::u16string& path, const std::u16string& section,
                   const std::u16string& key, const std::u16string& value) {
    if (!IsWritableIniValue(section, key, value)) return false;

    const std::filesystem::path file = PathFromText(path);
    std::string old;
    if (!ReadExisting(file, old)) return false;

    std::vector<Line> lines = SplitLines(old);
    SetValue(lines, section, Utf16ToUtf8(key) + "=" + Utf16ToUtf8(value), key);

    std::string bytes;
    for (const Line& line : lines) bytes += line.text + line.end;
    // The file holds the customer key, enciphered under a key that is in the program: it is its
    // owner's alone, whatever the umask or an earlier file's mode.
    return ReplaceWholeFile(file, bytes, FileAccess::kOwnerOnly);
}
