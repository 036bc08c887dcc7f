// A fresh folder for one test's files, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// Owns a uniquely named folder under the system temp directory for its whole lifetime. It cannot
// be copied, since each copy would remove the same folder.
class TempFolder {
  public:
    TempFolder() {
        std::random_device random;
        // Two random_device draws are joined into the name, so separate folders rarely collide.
        path_ = std::filesystem::temp_directory_path() /
                ("ondrel-exports-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // Errors are swallowed so that the destructor never throws.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Joins a file name onto the folder and returns it as a plain string path.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // "<missing>" marks a file that cannot be opened, and the tests compare against it.
    if (!file) return "<missing>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
    // Truncates the file or creates it. A failure to write is not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}
