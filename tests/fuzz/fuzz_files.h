// For the fuzz targets that go through a file: a scratch path on a memory file system, and a
// file's lines as our readers and writers split them.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// One file per process and name, in /dev/shm where it can be written (else /tmp).
inline std::string ScratchPath(const std::string& name) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/ondrel-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// The lines up to each LF, without it and without a CR right before it; a last line without LF
// counts when it is not empty.
inline std::vector<std::string> LineTexts(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < file.size()) {
        const size_t end = file.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(file.substr(start));
            break;
        }
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The whole file; false when it cannot be read.
inline bool ReadWholeFile(const std::string& path, std::string& bytes) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    bytes.clear();
    char block[4096];
    for (size_t count; (count = std::fread(block, 1, sizeof block, in)) > 0;)
        bytes.append(block, count);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// Replaces the file with bytes; false when it cannot.
inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}
