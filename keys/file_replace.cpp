#include "keys/file_replace.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
// <windows.h> names its ReplaceFileW ReplaceFile as a macro, which would rename ours here only.
#undef ReplaceFile

#include <algorithm>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#endif

#ifdef _WIN32

bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes, FileAccess) {
    const std::wstring target = path.native();
    // A name of our own beside the file: the same volume, so the move is a rename.
    const std::wstring temporary = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(GetTickCount64());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        written = WriteFile(file, bytes.data() + done, chunk, &count, nullptr) && count > 0;
        done += count;
    }
    written = written && FlushFileBuffers(file);
    CloseHandle(file);
    if (written && MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

#else

namespace {

// A new file beside path with a name of its own, created with mode (less the umask). -1 when none
// could be made.
int CreateTemporary(const std::filesystem::path& path, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path.native() + ".tmp" + std::to_string(getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes,
                      FileAccess access) {
    const bool ownerOnly = access == FileAccess::kOwnerOnly;
    std::string temporary;
    // An owner-only file is never readable by others, not even before its mode is set.
    const int fd = CreateTemporary(path, ownerOnly ? S_IRUSR | S_IWUSR : 0666, temporary);
    if (fd < 0) return false;
    bool ok = true;
    if (ownerOnly) {
        ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    } else {
        // An existing file keeps its mode.
        struct stat old {};
        ok = stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0;
    }
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        ok = count > 0;
        if (ok) done += size_t(count);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

#endif
