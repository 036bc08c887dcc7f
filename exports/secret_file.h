// A new file for token secrets: created only when no file of that name exists (so an earlier
// export is never overwritten), readable and writable by its owner only on POSIX systems.
#pragma once

#include <cstdint>
#include <string>

class SecretFile {
  public:
    SecretFile() = default;
    SecretFile(const SecretFile&) = delete;
    SecretFile& operator=(const SecretFile&) = delete;
    ~SecretFile();

    // path in the system's narrow encoding (the ANSI code page on Windows).
    bool Create(const std::string& path, std::string& error);
    bool WriteAt(uint64_t offset, const std::string& bytes, std::string& error);
    // Waits until what was written is on the disk.
    bool Sync(std::string& error);

  private:
    void Close();

    intptr_t handle_ = -1;  // the descriptor, or the HANDLE on Windows
    std::string path_;
};
