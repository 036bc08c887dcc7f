/*
 * Windows side of SecretFile, which writes token secrets into a file that did not exist before.
 * Create opens the file with CREATE_NEW, WriteAt writes at absolute offsets through an OVERLAPPED
 * position, and Sync flushes the system's buffers to disk. The HANDLE lives in the intptr_t field
 * and AsHandle turns it back. Close runs before every Create and in the destructor, so one object
 * holds at most one open handle. Each failure comes back as text built from GetLastError, read at
 * once in Failure before any other call can change it.
 */
#include <windows.h>

#include "exports/secret_file.h"

namespace {

std::string Failure(const std::string& what, const std::string& path) {
    const DWORD code = GetLastError();
    // CREATE_NEW fails with this code when the name is taken, which gets a readable message; any
    // other code is given as a number.
    if (code == ERROR_FILE_EXISTS) return "cannot " + what + " " + path + ": File exists";
    return "cannot " + what + " " + path + ": system error " + std::to_string(code);
}

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

SecretFile::~SecretFile() {
    Close();
}

void SecretFile::Close() {
    if (handle_ != -1) CloseHandle(AsHandle(handle_));
    handle_ = -1;
}

bool SecretFile::Create(const std::string& path, std::string& error) {
    Close();
    path_ = path;
    // CREATE_NEW: never through an existing file. The file takes its folder's access rights.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = Failure("create", path);
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool SecretFile::WriteAt(uint64_t offset, const std::string& bytes, std::string& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A fresh OVERLAPPED for each chunk carries the absolute position, so no shared file
        // pointer is used: position 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        at.Offset = DWORD(position & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(position >> 32);
        // Chunks of at most 1 GiB keep the count within a DWORD for any string size.
        const DWORD chunk =
            DWORD(bytes.size() - done > 0x40000000 ? 0x40000000 : bytes.size() - done);
        DWORD written = 0;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (!WriteFile(AsHandle(handle_), bytes.data() + done, chunk, &written, &at) ||
            written == 0) {
            error = Failure("write", path_);
            return false;
        }
        done += written;
    }
    return true;
}

bool SecretFile::Sync(std::string& error) {
    if (!FlushFileBuffers(AsHandle(handle_))) {
        error = Failure("write", path_);
        return false;
    }
    return true;
}
