// Files and folders for tests, without a toolkit: a temporary folder that goes with its owner,
// and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>

// A new empty folder under the system's temporary folder, removed with all it holds.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool isValid() const { return !path_.empty(); }
    const std::filesystem::path& fsPath() const { return path_; }
    // The folder, and a file in it, as UTF-16 text with "/" separators.
    std::u16string path() const;
    std::u16string filePath(const std::u16string& name) const;

  private:
    std::filesystem::path path_;
};

// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileBytes(const std::u16string& path);
// Replaces the file's contents; false when it cannot be written.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
bool WriteFileBytes(const std::u16string& path, const std::string& bytes);
