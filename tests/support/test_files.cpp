/*
 * Creates a uniquely named temporary folder for each TempFolder and removes it, with its contents,
 * on destruction. Also reads or writes whole files in binary, with UTF-16 overloads that convert
 * the text to a path and delegate.
 */
#include "tests/support/test_files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dialog/text.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    // The name joins the process id, a clock stamp and a process-wide counter. create_directory
    // returns false for an existing folder, so a clash moves on to the next counter value. If all
    // 100 attempts fail, path_ stays empty and isValid is false.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("ondrel-test-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
                    std::to_string(counter.fetch_add(1)));
        if (std::filesystem::create_directory(candidate, error) && !error) {
            path_ = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code error;
    // Whatever a test made unwritable is made writable again, so that it can go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::u16string TempFolder::path() const {
    std::u16string text = TextFromPath(path_);
    // Backslashes become "/", so expected paths look the same on every platform.
    for (char16_t& c : text)
        if (c == u'\\') c = u'/';
    return text;
}

std::u16string TempFolder::filePath(const std::u16string& name) const {
    return path() + u"/" + name;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields the marker text in place of its contents.
    if (!file.is_open()) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadFileBytes(const std::u16string& path) {
    return ReadFileBytes(PathFromText(path));
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return false;
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Success also requires the flush to succeed, so a failed write is reported here and not lost
    // when the file closes.
    return bool(file.flush());
}

bool WriteFileBytes(const std::u16string& path, const std::string& bytes) {
    return WriteFileBytes(PathFromText(path), bytes);
}
